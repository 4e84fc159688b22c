// Symbol visibility of the framework library. Everything is compiled hidden;
// the framework's classes and functions that other modules use are marked
// for export with HFDLL_API.
#pragma once

#define HFDLL_API __attribute__((visibility("default")))
