// Symbol visibility of the platform layer. Everything is compiled hidden; the
// layer's interface is marked for export so that exactly one instance of the
// layer (its handle tables, clock and sinks) serves the whole process.
#pragma once

#define PLATFORM_API __attribute__((visibility("default")))
