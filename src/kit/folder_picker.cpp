#include "kit/folder_picker.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>

#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"
#include "kit/kernel.h"

namespace bz::kit {
namespace {

FolderPicker& InstalledPicker() {
  static FolderPicker picker;
  return picker;
}

// The folder the dialog ended with, in the form every caller compares and
// appends to: absolute, clean, no trailing "/" but for the root.
Text ChosenFolder(const QFileDialog& dialog) {
  if (dialog.result() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return {};
  return detail::FromQString(QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()));
}

}  // namespace

Text PickFolder(const Text& title) {
  // While the kit ends its loops (after a handler's exception, or a window
  // taken down) nobody is left to answer, not even a stand-in.
  if (const detail::Kernel* loaded = detail::Kernel::Get(); loaded && loaded->endingLoops()) return {};
  if (const FolderPicker picker = InstalledPicker()) return picker(title);
  if (!LoadKernel()) return {};
  detail::Kernel* kernel = detail::Kernel::Get();
  // The toolkit's own dialog, not the desktop's: it always has the path
  // field, where a folder that does not show in the tree can be typed.
  QFileDialog dialog(nullptr, detail::ToQString(title), QDir::homePath());
  dialog.setObjectName(QStringLiteral("folderPicker"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setWindowModality(Qt::NonModal);
  // Run as one of the kit's loops, so that an exception thrown by a task or
  // handler while the dialog is open ends it too.
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  kernel->RunLoop(loop);
  return ChosenFolder(dialog);
}

FolderPicker SetFolderPicker(FolderPicker picker) {
  std::swap(InstalledPicker(), picker);
  return picker;
}

}  // namespace bz::kit
