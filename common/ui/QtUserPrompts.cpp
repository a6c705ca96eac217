/*
 * Implements the UserPrompts calls with modal Qt dialogs that have no parent widget. Every message
 * box goes through RunBox, which titles it with MainCaption, turns carriage returns into line
 * feeds and centres it on the primary screen before running it. The Yes, No, Save and Discard
 * buttons it returns are then mapped onto Answer values. File dialogs take filters in the
 * pipe-separated form and convert them with ToQtFilter. A cancelled input or colour dialog comes
 * back as an empty optional.
 */
#include "common/ui/QtUserPrompts.h"

#include "common/Functions.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

namespace mtv {

namespace {

// Each lone carriage return becomes a line break; a "\r\n" pair becomes two line breaks.
QString ForDisplay(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const QString &text,
                                   QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, MainCaption, ForDisplay(text), buttons);
    // The box is sized first so that box.rect() has its final size; centring on the default
    // geometry would put it off centre.
    box.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    // exec() returns the clicked standard button as an int, which is cast back here.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QString ToQtFilter(const QString &filter)
{
    // Labels sit at even positions and patterns at odd ones. A trailing label without patterns is
    // dropped: "Text|*.a;*.b|Other" splits into three parts, the loop runs once, and the result is
    // only "Text (*.a *.b)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

void QtUserPrompts::warning(const QString &text) { RunBox(QMessageBox::Warning, text, QMessageBox::Ok); }

void QtUserPrompts::information(const QString &text)
{
    RunBox(QMessageBox::Information, text, QMessageBox::Ok);
}

Answer QtUserPrompts::question(const QString &text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (RunBox(QMessageBox::Question, text, buttons)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result, such as the box being closed without Yes or No, counts as Cancel when
        // Cancel was offered and as No otherwise.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

Answer QtUserPrompts::saveDiscardCancel(const QString &text)
{
    switch (
        RunBox(QMessageBox::Warning, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        return Answer::Yes;
    case QMessageBox::Discard:
        return Answer::No;
    default:
        // Cancel, or the box closed any other way, leaves the document as it is.
        return Answer::Cancel;
    }
}

std::optional<QString> QtUserPrompts::inputText(const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, initial, &ok);
    // ok is false only when the dialog was cancelled, so an empty text that was confirmed still
    // comes back as a value.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtUserPrompts::openFile(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, folder, ToQtFilter(filter));
}

QString QtUserPrompts::saveFile(const QString &title, const QString &proposed, const QString &filter)
{
    // The dialog itself asks nothing when a file of that name already exists.
    return QFileDialog::getSaveFileName(nullptr, title, proposed, ToQtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtUserPrompts::pickFolder(const QString &title, const QString &folder)
{
    return QFileDialog::getExistingDirectory(nullptr, title, folder);
}

std::optional<QColor> QtUserPrompts::pickColour(const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial);
    // QColorDialog returns an invalid colour when the user cancels.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace mtv
