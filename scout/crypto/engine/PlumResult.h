#pragma once

// Results of the engine's functions: 0 or one of these negative codes.
enum : int {
    PLUM_OK = 0,
    PLUM_ERR_FAILED = -3000,  // no more precise code (also "not coprime")
    PLUM_ERR_NO_MEMORY = -3001,
    PLUM_ERR_NULL_ARGUMENT = -3002,
    PLUM_ERR_INVALID_ARGUMENT = -3003,  // also a malformed block and "composite"
    PLUM_ERR_MESSAGE_TOO_LONG = -3004,
    PLUM_ERR_VERIFY_FAILED = -3011,
    PLUM_ERR_NO_INVERSE = -3012,
    PLUM_ERR_NEGATIVE = -3013,
    PLUM_ERR_INFINITY = -3014,
    PLUM_ERR_TOO_SMALL = -3015,  // the destination cannot hold the result
};
