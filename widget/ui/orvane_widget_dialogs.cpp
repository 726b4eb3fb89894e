// The settings and about dialogs as the main window runs them.
#include "orvane_widget.h"

void OrvaneWidget::open_settings() {}
void OrvaneWidget::open_about() {}
