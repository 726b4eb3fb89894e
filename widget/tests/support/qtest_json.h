#pragma once

// Include in a test that compares JSON values with QCOMPARE or holds them in a data table.
// QTest then asks whether the value prints to QDebug, and on Windows that question also meets
// QDebug's printer for the system's MSG, which Qt declares while MSG is incomplete; the JSON
// library's conversion check fails hard on an incomplete type. The system header, here first,
// makes MSG complete.
#ifdef _WIN32
#include <windows.h>
#endif

#include <QtTest>
