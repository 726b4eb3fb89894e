// The refresh cycle: the forecast request and the eight rows.
#include "orvane_widget.h"

void OrvaneWidget::refresh() {}
