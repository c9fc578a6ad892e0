#pragma once
// The window layer's check of its own invariants: a broken one stops the program with the file
// and line. Private to platform/ui.

#include <cstdio>
#include <cstdlib>

#define UI_VERIFY(theCondition)                                                                 \
    do {                                                                                        \
        if (!(theCondition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: window layer check failed: %s\n", __FILE__, __LINE__,  \
                         #theCondition);                                                        \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
