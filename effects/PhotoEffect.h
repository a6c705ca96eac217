#pragma once
// The effect list (ColorBox): each entry is a short row of image operations
// with arguments taken from the effect parameters.

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace mtv {

// Receives a finished log line; an empty one means the activity log.
using LogFn = std::function<void(const QString &)>;

// Hands line to log, or to the activity log when log is empty.
void WriteLog(const LogFn &log, const QString &line);

struct EffectParameters {
    int hue = 0;        // HueBar, -180..180: colour of effect 4, hue shift of effect 5
    int saturation = 0; // SatBar, -100..100: saturation of effects 4 and 5
    int blur = 0;       // BlurBar, 0..10: effect 5 blurs with half this radius
    int sharpness = 0;  // SharpBar, 0..20: contrast amount of effect 5
    int contrast = 0;   // ContrastBar, -100..100: sharpening intensity of effect 5
    bool varyHue = false; // CBHueVary: effect 4 on collage photos takes hue 360 - hueDraw
    int hueDraw = 0;    // the photo's own random draw 0..359, used when varyHue is on
    bool preview = false; // the Effects page preview (softer Hazeglow), not a collage photo
};

enum class EffectOp { Gray, Colorize, HSVvar, Blur, AutoSharp, Contrast, GainOffset, ToneMap, Equalize };

// One operation of an effect's row with its arguments in the order of the
// operation's signature (see ImageOperations.h).
struct EffectStep {
    EffectOp op;
    double a = 0, b = 0, c = 0;
    bool operator==(const EffectStep &o) const { return op == o.op && a == o.a && b == o.b && c == o.c; }
};

// The operations of effect index 0..9 for these parameters, in the order run.
QList<EffectStep> EffectSteps(int effect, const EffectParameters &params);

// Runs effect index 0..9 on the whole image (size kept). An error is caught and
// reported as iact 138 with the message in parentheses; the image stays as far
// as it got. Returns false after an error.
bool ApplyPhotoEffect(QImage &image, int effect, const EffectParameters &params, const LogFn &log = {});

} // namespace mtv
