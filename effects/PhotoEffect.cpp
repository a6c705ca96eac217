/*
 * Turns an effect number from the Effects page into a list of image operations and runs them in
 * order on one picture. EffectSteps maps numbers 1 to 9 to steps whose fields a, b and c carry
 * each operation's arguments; it reads the parameters only for effects 3, 4 and 5, and any other
 * number gives no steps. ApplyPhotoEffect runs the steps and turns any exception into a log line
 * and a false result.
 */
#include "effects/PhotoEffect.h"

#include "common/Functions.h"
#include "effects/ImageOperations.h"
#include "settings/LanguageIO.h"

#include <exception>
#include <stdexcept>

namespace mtv {

void WriteLog(const LogFn &log, const QString &line)
{
    // With an empty log function, the line goes to LogActivity instead.
    if (log)
        log(line);
    else
        LogActivity(line);
}

QList<EffectStep> EffectSteps(int effect, const EffectParameters &p)
{
    switch (effect) {
    case 1:
        return {{EffectOp::Gray}};
    case 2:
        return {{EffectOp::Colorize, 26, 15, 1.1}};
    case 3:
        // Preview uses blur radius 1 instead of 2.
        return {{EffectOp::HSVvar, 0, 8, 0}, {EffectOp::Blur, p.preview ? 1.0 : 2.0}};
    case 4: {
        // With varyHue on a final render, the hue is 360 - hueDraw; otherwise the slider hue is
        // turned by 180 degrees. Saturation s becomes (s + 100) / 2 rounded, so 20 gives 60.
        const int h = (p.varyHue && !p.preview) ? 360 - p.hueDraw : p.hue + 180;
        return {{EffectOp::Colorize, double(h), double(Round((p.saturation + 100) / 2.0)), 1.1}};
    }
    case 5: {
        QList<EffectStep> steps;
        if (p.hue != 0 || p.saturation != 0)
            steps.append({EffectOp::HSVvar, double(p.hue), double(p.saturation / 4), 0});
        // ContrastBar drives the sharpening and SharpBar the contrast: the
        // bars' names and their effect are crossed on purpose.
        if (p.contrast != 0)
            steps.append({EffectOp::AutoSharp, double(p.contrast), 0.035});
        if (p.sharpness != 0)
            steps.append({EffectOp::Contrast, double(p.sharpness)});
        // Half the blur value becomes the Gaussian sigma; zero and negative values add no step.
        if (p.blur > 0)
            steps.append({EffectOp::Blur, p.blur / 2.0});
        return steps;
    }
    case 6:
        return {{EffectOp::GainOffset}};
    case 7:
        return {{EffectOp::ToneMap, 0.35, 80}};
    case 8:
        return {{EffectOp::AutoSharp, 68, 0.035}};
    case 9:
        return {{EffectOp::Equalize}};
    default:
        return {};
    }
}

bool ApplyPhotoEffect(QImage &image, int effect, const EffectParameters &params, const LogFn &log)
{
    QString error;
    try {
        // Only effects 1 to 9 require a picture; for any other number a null image yields no steps
        // and true.
        if (image.isNull() && effect > 0 && effect < 10)
            throw std::runtime_error("no picture");
        for (const EffectStep &s : EffectSteps(effect, params)) {
            switch (s.op) {
            case EffectOp::Gray: ConvertToGray(image); break;
            case EffectOp::Colorize: Colorize(image, int(s.a), int(s.b), s.c); break;
            case EffectOp::HSVvar: HSVvar(image, int(s.a), int(s.b), int(s.c)); break;
            case EffectOp::Blur: Blur(image, s.a); break;
            case EffectOp::AutoSharp: AutoSharp(image, int(s.a), s.b); break;
            case EffectOp::Contrast: Contrast(image, int(s.a)); break;
            case EffectOp::GainOffset: AdjustGainOffset(image); break;
            case EffectOp::ToneMap: AutoImageEnhance3(image, s.a, int(s.b)); break;
            case EffectOp::Equalize: HistAutoEqualize(image); break;
            }
        }
        return true;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // Every failure logs the text of iact(138) followed by the exception text in brackets.
    WriteLog(log, iact(138) + QStringLiteral(" (") + error + QLatin1Char(')'));
    return false;
}

} // namespace mtv
