// Symbol visibility of libVorSNMP.so: compiled hidden, its classes exported.
#pragma once

#define VORSNMP_API __attribute__((visibility("default")))
