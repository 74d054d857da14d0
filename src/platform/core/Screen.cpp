/*
 * Forwards size reads and changes to the current runtime, so no size is kept here.
 */
#include "platform/core/Screen.h"

#include "platform/core/Runtime.h"

int Screen::width() {
    return Runtime::Current().screenWidth();
}
int Screen::height() {
    return Runtime::Current().screenHeight();
}
void Screen::SetSize(int width, int height) {
    Runtime::Current().SetScreenSize(width, height);
}
