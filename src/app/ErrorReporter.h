#pragma once
// What happens to an error that nothing handled before it reached the event
// loop: a box with its text, captioned in Italian with what the user knows
// the control by (a button's hint, such as "Conferma"), else "Errore:"; the
// program goes on. A silent abort is dropped.
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace ErrorReporter {

// The caption for an error raised while RECEIVER handled an event.
QString Caption(const QObject *receiver);
// Runs DELIVER; an error it lets through is reported and false returned.
bool Guard(QObject *receiver, const std::function<bool()> &deliver);

} // namespace ErrorReporter
