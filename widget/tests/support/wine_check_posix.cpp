/*
 * Builds for systems other than Windows never run under Wine, so this is always false.
 */
#include "wine_check.h"

bool running_under_wine() {
    return false;
}
