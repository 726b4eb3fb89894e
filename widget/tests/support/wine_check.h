#pragma once

// Whether this test program runs under Wine, whose Schannel accepts any server certificate
// when the client names no CA file, and whose prefix the tests may change freely.
bool running_under_wine();
