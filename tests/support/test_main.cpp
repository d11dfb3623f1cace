// Every test program runs with a QApplication on the offscreen platform and a fixed clock.
#include "store/dates.h"
#include "support/fixed_clock.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <gtest/gtest.h>

namespace {

// Where the offscreen platform reads its fonts from a folder (Windows), it knows no substitutes: the
// folder's substitutes.txt ("Arial=Liberation Sans") gives the faces that stand for the ones the windows
// ask for, as fontconfig does on Linux, so that layouts are measured with the same fonts.
void substituteFonts() {
    QFile list(QDir(qEnvironmentVariable("QT_QPA_FONTDIR")).filePath("substitutes.txt"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") || !list.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            QFont::insertSubstitution(QString::fromUtf8(line.left(equals)),
                                      QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
}

} // namespace

// The platform CTest names for this program (offscreen, or a desktop of a given size), defined by each test
// program's build.
extern const char* const vxTestPlatform;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", vxTestPlatform);
    QApplication app(argc, argv);
    substituteFonts();
    ui::applyApplicationFont();
    store::setToday(testing_support::kTestDay);
    store::setTimeOfDay({10, 30, 0});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
