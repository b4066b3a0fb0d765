// The folder picker: the toolkit's directory dialog, or the stand-in a test
// installs.

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kit/folder_picker.h"
#include "kit_test_support.h"
#include "support/temporary_files.h"

namespace bz::kit {
namespace {

using testing::FindControl;

class FolderPicking : public testing::KitTest {
 protected:
  // Runs `answer` on the dialog once it is up, and what PickFolder answers.
  Text PickWith(const std::function<void(QFileDialog&)>& answer) {
    // PickFolder blocks until the dialog closes, so the answer is queued beforehand and runs
    // inside the dialog's own loop. Capturing by reference works because this function is still
    // waiting there at that moment.
    QTimer::singleShot(0, [&] {
      auto* dialog = FindControl<QFileDialog>("folderPicker");
      // A failed assertion leaves only this lambda, not the test that called PickWith.
      ASSERT_NE(dialog, nullptr);
      seen_.title = dialog->windowTitle();
      seen_.start = dialog->directory();
      seen_.directoriesOnly = dialog->fileMode() == QFileDialog::Directory &&
                              dialog->testOption(QFileDialog::ShowDirsOnly);
      seen_.ownerlessAndModeless = dialog->isVisible() && dialog->parentWidget() == nullptr &&
                                   !dialog->isModal() && dialog->windowModality() == Qt::NonModal;
      // fileNameEdit is the object name Qt gives the path field of its own dialog. A native system
      // dialog has no such child.
      seen_.pathField = dialog->findChild<QLineEdit*>("fileNameEdit");
      answer(*dialog);
      // An answer that did not close the dialog must not leave it up.
      if (dialog->isVisible()) dialog->reject();
    });
    return PickFolder(u"保存图片位置");
  }

  // Copied while the dialog is up, since it is gone when the checks run. For the same reason
  // pathField may only be compared with null afterwards.
  struct Seen {
    QString title;
    QDir start;
    bool directoriesOnly = false;
    bool ownerlessAndModeless = false;
    QLineEdit* pathField = nullptr;
  } seen_;
};

TEST_F(FolderPicking, AnInstalledPickerGetsTheTitleAndItsAnswerComesBack) {
  std::vector<Text> titles;
  const FolderPicker previous = SetFolderPicker([&](const Text& title) {
    titles.push_back(title);
    return Text(u"/srv/图片");
  });
  EXPECT_EQ(PickFolder(u"保存图片位置"), u"/srv/图片");
  EXPECT_EQ(titles, std::vector<Text>{u"保存图片位置"});
  // Uninstalling answers the stand-in back.
  const FolderPicker mine = SetFolderPicker(previous);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine(u"again"), u"/srv/图片");
}

TEST_F(FolderPicking, TheDialogAsksForAFolderFromHomeAndCancellingAnswersNothing) {
  // The empty answer leaves the dialog open, and PickWith then rejects it, which is the cancelling
  // meant here.
  EXPECT_EQ(PickWith([](QFileDialog&) {}), u"");
  EXPECT_EQ(seen_.title, QStringLiteral("保存图片位置"));
  EXPECT_EQ(seen_.start, QDir::home());
  EXPECT_TRUE(seen_.directoriesOnly);
  EXPECT_TRUE(seen_.ownerlessAndModeless);
  EXPECT_NE(seen_.pathField, nullptr);
  EXPECT_EQ(FindControl<QFileDialog>("folderPicker"), nullptr);
}

TEST_F(FolderPicking, AFolderTypedIntoThePathFieldComesBackAbsoluteWithoutATrailingSlash) {
  // The folder has to exist: in directory mode the dialog doesn't accept a path that isn't there.
  const test::TemporaryFolder folder;
  const QString typed = QString::fromStdString(folder.path().string()) + "/";
  const Text picked = PickWith([&](QFileDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setText(typed);
    // QFileDialog makes accept() protected, while QDialog has it public. The cast gets past that,
    // and the virtual call still runs the file dialog's version.
    static_cast<QDialog&>(dialog).accept();  // the "Choose" button
  });
  EXPECT_EQ(picked, folder.path().u16string());
}

// Cutting the trailing slash from "/" would leave an empty text, which is what cancelling answers.
TEST_F(FolderPicking, TheRootStaysTheRoot) {
  const Text picked = PickWith([](QFileDialog& dialog) {
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("/"));
    static_cast<QDialog&>(dialog).accept();  // the "Choose" button
  });
  EXPECT_EQ(picked, u"/");
}

}  // namespace
}  // namespace bz::kit
