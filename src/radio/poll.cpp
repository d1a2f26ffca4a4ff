#include "state/settings.h"
#include "radio/family.h"
#include "radio/radio.h"

void poll_radio_status() { family_ops(settings.radio_code).poll(); }
