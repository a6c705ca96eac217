#pragma once
// Shared routines used by every subsystem: rounding, the seeded random
// generator, DPI scaling, accepted file types and the activity log entry point.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>

namespace mtv {

// Round half to even, the one rounding rule of the program.
int Round(double x);
qint64 Round64(double x);

// One process-wide generator so tests can seed it and runs can be replayed.
class RandomSource {
public:
    static RandomSource &instance();
    void seed(quint64 s);
    // Uniform integer in 0 .. n-1; 0 when n <= 0.
    int next(int n);

private:
    std::mt19937_64 engine_{std::random_device{}()};
};
inline int Random(int n) { return RandomSource::instance().next(n); }

// Screen logical dpi / 96; set by the main window at start-up.
void SetDpiScale(float scale);
float DpiScale();
inline int Scaled(int x) { return Round(double(DpiScale()) * x); }

// Picture and video types the program takes.
inline const QString AcceptedExtensions = QStringLiteral("jpg,jpeg,png,bmp,ico,gif,tif,tiff,avi,mp4,mov");
inline const QString ExplorerFileMask =
    QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.gif;*.tif;*.tiff;*.avi;*.mp4;*.mov");
// ExplorerFileMask as a list of wildcard patterns, for QDir name filters.
QStringList ExplorerFilePatterns();

// Appends "hh:nn:ss - text" to the activity log (see ActivityLog.h).
void LogActivity(const QString &text);

// The program version as the log and the update check give it.
inline const QString ProgramVersion = QStringLiteral("3.0.6.4");
inline const QString SplashVersionText = QStringLiteral("Version 3.0.6 build 4");
inline const QString MainCaption = QStringLiteral("Montavigo 3.0");

} // namespace mtv
