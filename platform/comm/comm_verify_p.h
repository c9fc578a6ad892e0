#pragma once
// The communications layer's check of its own invariants: a broken one stops the program with the
// file and line. Private to platform/comm.

#include <cstdio>
#include <cstdlib>

#define COMM_VERIFY(theCondition)                                                                  \
    do {                                                                                           \
        if (!(theCondition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: communications check failed: %s\n", __FILE__, __LINE__,  \
                         #theCondition);                                                           \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
