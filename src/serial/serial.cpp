#include "serial/serial.h"

// Placeholder until the UART driver lands: no port can be opened.
SerialPort* serial_open(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return nullptr; }
void serial_close(SerialPort*) {}
void serial_flush(SerialPort*, int) {}
int serial_read(SerialPort*, uint8_t*, int) { return 0; }
int serial_get_byte(SerialPort*) { return -1; }
int serial_write(SerialPort*, const uint8_t*, int n) { return n; }
int serial_put_byte(uint8_t, SerialPort*) { return 0; }
