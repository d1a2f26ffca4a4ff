"""The sequences of the programs that reach a shared radio through
libhamlib's NET rigctl backend (Hamlib model 2), driven through Hamlib's own
Python binding against a control port.

    hamlib_clients.py SEQUENCE HOST:PORT

Each call must succeed; the first one that fails ends the run with status 1
and its name and Hamlib's error on standard error. On success the run
prints what it read, one "name value" a line.
"""
import ctypes
import sys

import Hamlib


# What libhamlib passes for "leave the passband as it is".
PASSBAND_NOCHANGE = -1


LIBHAMLIB = ctypes.CDLL("libhamlib.so.4")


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

    def split_vfo(self):
        """rig_get_split_vfo, which the binding of Hamlib 4.5.4 cannot call
        (it takes the results as pointers): called in libhamlib itself."""
        split, tx_vfo = ctypes.c_int(), ctypes.c_uint()
        status = LIBHAMLIB.rig_get_split_vfo(ctypes.c_void_p(int(self.rig.rig.this)),
                                             ctypes.c_uint(Hamlib.RIG_VFO_CURR),
                                             ctypes.byref(split), ctypes.byref(tx_vfo))
        if status != Hamlib.RIG_OK:
            raise Failed("get_split_vfo: %s" % Hamlib.rigerror(status))
        return split.value, tx_vfo.value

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


def wsjtx_split(address):
    """HamlibTransceiver.cpp with "Split Operation: Rig" and CAT PTT:
    do_start (get_vfo twice, the resolution test), do_poll, then a transmit
    period: do_tx_frequency (split on, the transmit frequency and mode, split
    on again), PTT on, the poll while transmitting, PTT off, split off."""
    c = Client(address)
    c.call("get_vfo")
    c.call("get_vfo")
    f0 = c.freq()
    c.call("set_freq", Hamlib.RIG_VFO_CURR, f0 - f0 % 100 + 55)
    c.freq()
    c.call("set_freq", Hamlib.RIG_VFO_CURR, f0 - f0 % 100 + 51)
    c.freq()
    c.call("set_freq", Hamlib.RIG_VFO_CURR, f0)
    poll(c)
    tx = 14075500
    c.call("set_split_vfo", Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
    c.call("set_split_freq_mode", tx, Hamlib.RIG_MODE_PKTUSB, PASSBAND_NOCHANGE)
    c.call("set_split_vfo", Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
    poll(c)
    c.call("set_ptt", Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_ON)
    poll(c)
    c.call("set_ptt", Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
    print("split", c.split_vfo()[0])
    print("transmit", int(c.call("get_split_freq")))
    print("frequency", c.freq())
    c.call("set_split_vfo", Hamlib.RIG_SPLIT_OFF, Hamlib.RIG_VFO_B)
    c.close()


def poll(c):
    """HamlibTransceiver::do_poll: VFO, split, frequency, mode, PTT."""
    c.call("get_vfo")
    c.split_vfo()
    c.freq()
    c.call("get_mode")
    c.call("get_ptt")


def jtdx(address):
    """JTDX's HamlibTransceiver.cpp (of WSJT-X's 1.x line): do_start reads
    the VFO, the frequency and the mode, runs the resolution test and turns
    split off; do_poll as WSJT-X's."""
    c = Client(address)
    c.call("get_vfo")
    f0 = c.freq()
    c.call("get_mode")
    c.call("set_freq", Hamlib.RIG_VFO_CURR, f0 - f0 % 100 + 55)
    c.freq()
    c.call("set_freq", Hamlib.RIG_VFO_CURR, f0)
    c.call("set_split_vfo", Hamlib.RIG_SPLIT_OFF, Hamlib.RIG_VFO_CURR)
    for _ in range(3):
        poll(c)
    c.call("set_freq", Hamlib.RIG_VFO_CURR, 7074000)
    c.call("set_mode", Hamlib.RIG_MODE_PKTUSB, PASSBAND_NOCHANGE)
    print("frequency", c.freq())
    c.close()


def fldigi(address, ptt=False):
    """hamlib.cxx: hamlib_init (frequency, mode, and PTT off where PTT goes
    through Hamlib), hamlib_loop's frequency and mode, a QSY by the hertz,
    hamlib_setmode (mode read, then set with its passband), and with PTT
    through Hamlib a transmission."""
    c = Client(address)
    c.freq()
    c.call("get_mode")
    if ptt:
        c.call("set_ptt", Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
    for _ in range(3):
        c.freq()
        c.call("get_mode")
    c.call("set_freq", Hamlib.RIG_VFO_CURR, 7070155)
    c.call("get_mode")
    c.call("set_mode", Hamlib.RIG_MODE_PKTUSB, 3000)
    if ptt:
        c.call("set_ptt", Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_ON)
        c.call("set_ptt", Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
    print("frequency", c.freq())
    c.close()


def qlog(address):
    """HamlibRigDrv.cpp: rig_open, then checkChanges every poll: frequency,
    PTT, mode, VFO, power, RIT, XIT and key speed (the levels and offsets
    this control has not are soft errors there), and a QSY."""
    c = Client(address)
    for _ in range(2):
        c.freq()
        c.call("get_ptt")
        c.call("get_mode")
        c.call("get_vfo")
        soft(c, "get_level", Hamlib.RIG_LEVEL_RFPOWER)
        soft(c, "get_rit")
        soft(c, "get_xit")
        soft(c, "get_level", Hamlib.RIG_LEVEL_KEYSPD)
    c.call("set_freq", Hamlib.RIG_VFO_CURR, 21074000)
    c.call("set_mode", Hamlib.RIG_MODE_USB, PASSBAND_NOCHANGE)
    print("frequency", c.freq())
    c.close()


def vfo_mode(address):
    """libhamlib's own client in VFO mode, as not1mm opens the port:
    \\set_vfo_opt 1 first, then every call names its VFO (VFOA for the one
    in use): frequency, mode and PTT, read and set."""
    c = Client(address)
    c.call("set_vfo_opt", 1)
    f0 = int(c.call("get_freq", Hamlib.RIG_VFO_A))
    c.call("get_mode", Hamlib.RIG_VFO_A)
    c.call("set_freq", Hamlib.RIG_VFO_A, 14074000)
    c.call("set_mode", Hamlib.RIG_MODE_USB, PASSBAND_NOCHANGE, Hamlib.RIG_VFO_A)
    c.call("get_ptt", Hamlib.RIG_VFO_A)
    c.call("set_ptt", Hamlib.RIG_VFO_A, Hamlib.RIG_PTT_ON)
    keyed = c.call("get_ptt", Hamlib.RIG_VFO_A)
    c.call("set_ptt", Hamlib.RIG_VFO_A, Hamlib.RIG_PTT_OFF)
    print("frequency", f0, int(c.call("get_freq", Hamlib.RIG_VFO_A)))
    print("keyed", keyed)
    c.close()


# Hamlib's soft error codes: a call the radio cannot take, which QLog
# passes over (RIG_IS_SOFT_ERRCODE).
SOFT_ERRORS = (Hamlib.RIG_EINVAL, Hamlib.RIG_ENIMPL, Hamlib.RIG_ERJCTED, Hamlib.RIG_ETRUNC,
               Hamlib.RIG_ENAVAIL, Hamlib.RIG_ENTARGET, Hamlib.RIG_EVFO, Hamlib.RIG_EDOM)


def soft(c, name, *args):
    getattr(c.rig, name)(*args)
    status = abs(c.rig.error_status)
    if status != Hamlib.RIG_OK and status not in SOFT_ERRORS:
        raise Failed("%s%r: %s" % (name, args, Hamlib.rigerror(c.rig.error_status)))


SEQUENCES = {"wsjtx": wsjtx, "wsjtx_split": wsjtx_split, "jtdx": jtdx, "fldigi": fldigi,
             "fldigi_ptt": lambda address: fldigi(address, ptt=True), "qlog": qlog,
             "vfo_mode": vfo_mode}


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
