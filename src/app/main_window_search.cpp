// The search: one page of the service's results into the result lists, and
// one thumbnail worker per result.

#include "app/main_window.h"

namespace bz {

void MainWindow::SearchPage(const Text&) {}

void MainWindow::RunSearch(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&) {}

}  // namespace bz
