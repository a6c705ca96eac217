#include "library/ui/VideoDetails.h"

#include "common/Functions.h"
#include "library/LibraryState.h"
#include "library/VideoFile.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace mtv {

VideoDetails::VideoDetails(QWidget *root, LibraryState &state, std::function<int()> libraryCount,
                           QObject *parent)
    : QObject(parent), root_(root), state_(state), libraryCount_(std::move(libraryCount))
{
    // One analysis at a time; one the user has already moved past is not started at all.
    pool_.setMaxThreadCount(1);
    // Ticking the box from code runs the handler as a click does.
    if (auto *box = find<QAbstractButton>("CBUseVideo"))
        connect(box, &QAbstractButton::toggled, this, &VideoDetails::SetFramesAsImages);
}

VideoDetails::~VideoDetails()
{
    ++ticket_;
    // The analysis under way posts its answer to this object; it must be done before we go.
    pool_.waitForDone();
}

template <typename T> T *VideoDetails::find(const char *name) const
{
    return root_ ? root_->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void VideoDetails::setLabel(const char *name, const QString &text) const
{
    if (auto *l = find<QLabel>(name))
        l->setText(text);
}

void VideoDetails::ShowVideo(const QString &path)
{
    const quint64 ticket = ++ticket_;
    // Until the answer comes nothing may take frames from the video selected before.
    state_.VideoUsable = false;
    state_.VideoPath = path;
    state_.VideoDuration = 0;
    state_.VideoFrameCount = 0;
    pool_.start([this, ticket, path] {
        if (ticket != ticket_.load())
            return;
        // The activity log belongs to the user-interface thread: its lines travel with the answer.
        QStringList lines;
        VideoDecoder decoder;
        const VideoInfo info = ReadVideoInfo(decoder, path, [&lines](const QString &line) { lines << line; });
        QMetaObject::invokeMethod(
            this, [this, ticket, path, info, lines] { Apply(ticket, path, info, lines); }, Qt::QueuedConnection);
    });
}

void VideoDetails::Apply(quint64 ticket, const QString &path, const VideoInfo &info, const QStringList &logLines)
{
    if (ticket != ticket_.load())
        return;
    for (const QString &line : logLines)
        LogActivity(line);
    state_.VideoPath = path;
    state_.VideoDuration = info.durationUs;
    state_.VideoFrameCount = info.frameCount;
    state_.VideoUsable = info.usable;
    // The lines are this file's own, usable or not: nothing of the video
    // selected before may stay on screen.
    setLabel("Label18", !info.durationLine.isEmpty() ? info.durationLine
                                                     : QStringLiteral("%1: %2").arg(iact(150), FormatVideoTime(0)));
    setLabel("Label3", !info.sizeLine.isEmpty() ? info.sizeLine : QStringLiteral("%1: 0 x 0").arg(iact(24)));
    const QString frames = QStringLiteral("%1: %2").arg(iact(149)).arg(info.frameCount);
    setLabel("Label38", frames);
    setLabel("ReflectLbl3", intf(89));
    for (const char *name : {"Label18", "Label38", "CBUseVideo"})
        if (auto *w = find<QWidget>(name))
            w->show();
    auto *box = find<QAbstractButton>("CBUseVideo");
    // A box greyed out for length says why: on the box itself and in the log.
    const QString reason =
        info.tooLong ? iact(166) + QStringLiteral(" ") + FormatVideoTime(std::numeric_limits<qint32>::max())
                     : QString();
    if (box) {
        box->setEnabled(info.usable);
        box->setToolTip(reason);
    }
    if (!reason.isEmpty())
        LogActivity(reason);
    if (info.usable) {
        emit statusText(frames);
        SetFramesAsImages();
    } else {
        emit statusText(QStringLiteral("%1: %2").arg(iact(22)).arg(libraryCount_ ? libraryCount_() : 0));
        // Unticking runs the handler, which hands the amount back to the library.
        if (box && box->isChecked())
            box->setChecked(false);
    }
    emit analysed(path, info.usable);
}

void VideoDetails::ClearVideo()
{
    ++ticket_;
    state_.VideoUsable = false;
    if (auto *box = find<QAbstractButton>("CBUseVideo")) {
        box->setChecked(false);
        box->setEnabled(true);
        box->setToolTip(QString());
    }
}

void VideoDetails::SetFramesAsImages()
{
    auto *box = find<QAbstractButton>("CBUseVideo");
    int available = 0, value = 0;
    if (box && box->isChecked()) {
        available = state_.VideoFrameCount;
        value = std::max(1, available / 20);
    } else {
        available = libraryCount_ ? libraryCount_() : 0;
        value = available;
    }
    state_.AvailableCount = available;
    emit amountLabelChanged(QStringLiteral("%1/%2").arg(available).arg(available));
    emit amountChanged(available, value);
    // What the bar made of it: its minimum is 1, and a maximum never goes below that.
    if (auto *bar = find<QAbstractSlider>("NumberBar"))
        state_.UseCount = bar->value();
    else
        state_.UseCount = std::clamp(value, 1, std::max(1, available));
}

} // namespace mtv
