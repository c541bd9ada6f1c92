// Shared main of the test programs: an offscreen Qt application with the
// handheld's fonts and compact controls and the Turkish regional settings,
// as the terminal runs in the store.
#include <QApplication>
#include <gtest/gtest.h>

#include "support/Gui.h"
#include "toolkit/HandheldLook.h"
#include "base/Regional.h"

namespace {
// Ends the waits for a window that a test left behind.
class EndPendingWaits : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::endPendingWaits(); }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tk::applyHandheldLook();
    tk::setRegional(tk::RegionalSettings::turkish());
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndPendingWaits);
    return RUN_ALL_TESTS();
}
