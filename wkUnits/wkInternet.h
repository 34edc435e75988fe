#pragma once
// Whether the machine is online, and the traffic and names of its network
// interfaces (the kernel's interface table, the loopback included).
#include <cstdint>
#include <string>

bool IsOnline();

// The bytes received and sent on interface IfIndex (1-based row of the table)
// since the previous query of any interface, as 32-bit counters; the first
// query gives the totals. A difference below 0 gives 0. False, with the
// arguments and the stored counters unchanged, when the table cannot be read,
// holds more than 20 interfaces or has no row IfIndex.
bool GetInterfaceTraffic(int IfIndex, uint32_t& InBytes, uint32_t& OutBytes);

// Every interface's name in table order, each line ended by CR LF; empty when
// the table cannot be read or holds more than 20 interfaces.
void GetInterfaceList(std::string& Text);
