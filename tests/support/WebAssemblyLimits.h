// What the engine's tests cannot do when built as WebAssembly and run by node, and the skips that say so.
#pragma once

#include <gtest/gtest.h>

#if defined(__EMSCRIPTEN__)
// Capturing standard output redirects file descriptor 1 into a file, which node's file system layer cannot do.
#define QX_SKIP_WITHOUT_STDOUT_CAPTURE() GTEST_SKIP() << "standard output cannot be captured in WebAssembly"
// A dumped world is compiled and run as a program through system(), and WebAssembly has no processes.
#define QX_SKIP_WITHOUT_PROCESSES() GTEST_SKIP() << "WebAssembly cannot run a compiler through system()"
#else
#define QX_SKIP_WITHOUT_STDOUT_CAPTURE() static_cast<void>(0)
#define QX_SKIP_WITHOUT_PROCESSES() static_cast<void>(0)
#endif

// Without death tests (WebAssembly has no fork) a build without assertions runs the statement, as the macro does
// there anyway; a build with assertions cannot watch the assertion fire, so the test is skipped.
#if !GTEST_HAS_DEATH_TEST && !defined(EXPECT_DEBUG_DEATH)
#ifdef NDEBUG
#define EXPECT_DEBUG_DEATH(statement, regex) \
    do                                        \
    {                                         \
        statement;                            \
    } while (false)
#else
#define EXPECT_DEBUG_DEATH(statement, regex) GTEST_SKIP() << "a failed assertion needs a death test"
#endif
#endif
