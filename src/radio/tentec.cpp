#include "radio/family.h"

// Placeholder until this family's protocol lands.
namespace {
void nothing() {}
void nothing_vfo(char) {}
void nothing_scan(bool) {}
}  // namespace

const FamilyOps tentec_ops = {nothing, nothing, nothing, nothing_vfo, nothing_scan, nothing};
