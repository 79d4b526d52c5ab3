/*
 * Runs the updater's main inside the test process with a file that cannot be installed, and checks
 * the text of the message box. The call blocks in the modal box, so a repeating timer has to read
 * the text and accept the box before main can return.
 */
#include "TrelnaUpd/main.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/process.h"
#include "platform/wux/desktop.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

TEST(UpdaterMessageTest, TellsWhyAnUpdateFailedWithoutKeepingTheProgramsWaiting)
{
    libtov::wux::idleTime(); // Starts the toolkit.
    std::string text;
    QTimer reader;
    reader.callOnTimeout([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text().toStdString();
            // Checked while the box is still open, so waiting programs go on before the user
            // answers.
            EXPECT_FALSE(NamedMutex{updaterMutexName}.isHeld());
            box->accept();
        }
    });
    reader.start(10);

    setCommandLineArguments({L"/waitfortrelna", pathText(scratchFile(L"new.tnup", "x"))});
    bool restart = false;
    EXPECT_FALSE(CTrelnaUpd::main(restart));
    EXPECT_EQ(text, "The update was not installed.\n\nTarnwick Trelna is not installed properly.");
}
