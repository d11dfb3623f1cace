// Every test program runs with a QApplication on the offscreen platform and a fixed clock.
#include "store/dates.h"
#include "support/fixed_clock.h"
#include "ui/fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applyApplicationFont();
    store::setToday(testing_support::kTestDay);
    store::setTimeOfDay({10, 30, 0});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
