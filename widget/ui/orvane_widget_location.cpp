// The location step: a lookup on the worker thread or a refresh at once.
#include "orvane_widget.h"

#include "location_worker.h"

void OrvaneWidget::ensure_location_then_refresh() {}
void OrvaneWidget::start_location_worker() {}
void OrvaneWidget::on_got_location(double, double, const QString&) {}
void OrvaneWidget::on_location_failed(const QString&) {}
