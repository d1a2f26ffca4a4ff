"""The sequences of the programs that reach a shared radio through
libhamlib's NET rigctl backend (Hamlib model 2), driven through Hamlib's own
Python binding against a control port.

    hamlib_clients.py SEQUENCE HOST:PORT

Each call must succeed; the first one that fails ends the run with status 1
and its name and Hamlib's error on standard error. On success the run
prints what it read, one "name value" a line.
"""
import sys

import Hamlib


# What libhamlib passes for "leave the passband as it is".
PASSBAND_NOCHANGE = -1


class Failed(Exception):
    pass


class Client:
    """One rig of the client program, as it opens, calls and closes it."""

    def __init__(self, address):
        self.rig = Hamlib.Rig(Hamlib.RIG_MODEL_NETRIGCTL)
        self.rig.set_conf("rig_pathname", address)
        self.call("open")

    def call(self, name, *args):
        result = getattr(self.rig, name)(*args)
        if self.rig.error_status != Hamlib.RIG_OK:
            raise Failed("%s%r: %s" % (name, args, Hamlib.rigerror(self.rig.error_status)))
        return result

    def freq(self):
        return int(self.call("get_freq"))

    def close(self):
        self.call("close")


def wsjtx(address):
    """Start-up, poll, sets, a mode change and close, twice in one process
    as the program does when its settings are applied."""
    for session in range(2):
        c = Client(address)
        c.call("get_vfo")
        f0 = c.freq()
        # The resolution test: a frequency 55 Hz above a hundred, read back.
        test = f0 - f0 % 100 + 55
        c.call("set_freq", Hamlib.RIG_VFO_CURR, test)
        resolution = c.freq() - test
        if resolution not in (5, -5):
            raise Failed("resolution test read %+d Hz" % resolution)
        c.call("set_freq", Hamlib.RIG_VFO_CURR, f0)
        c.call("set_split_vfo", Hamlib.RIG_SPLIT_OFF, Hamlib.RIG_VFO_CURR)
        for _ in range(3):
            c.freq()
            c.call("get_mode")
            c.call("get_ptt")
        c.call("set_freq", Hamlib.RIG_VFO_CURR, 14074000 + 1000 * session)
        c.call("set_mode", Hamlib.RIG_MODE_PKTUSB, PASSBAND_NOCHANGE)
        c.call("set_mode", Hamlib.RIG_MODE_USB, PASSBAND_NOCHANGE)
        print("resolution", resolution)
        print("frequency", c.freq())
        c.close()


def fldigi(address):
    """Tuning by the hertz and a data mode."""
    c = Client(address)
    c.freq()
    c.call("set_freq", Hamlib.RIG_VFO_CURR, 7070155)
    c.call("set_mode", Hamlib.RIG_MODE_PKTUSB, 3000)
    print("frequency", c.freq())
    c.close()


SEQUENCES = {"wsjtx": wsjtx, "fldigi": fldigi}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SEQUENCES:
        sys.stderr.write(__doc__)
        return 2
    Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
    try:
        SEQUENCES[sys.argv[1]](sys.argv[2])
    except Failed as failure:
        sys.stderr.write("%s: %s\n" % (sys.argv[1], failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
