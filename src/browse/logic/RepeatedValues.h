#pragma once
// Repeated insertion without widgets: the stored values given to a new item,
// and their reset.
#include <QDate>

class TArc;
struct RepeatDefaults;

// Copies VALUES into the item being inserted (the edit table in edit state
// inside the running transaction), in the fixed order; the first error ends
// it and is passed on to the caller.
void ApplyRepeatedValues(TArc &arc, const RepeatDefaults &values);

// Every value to zero or empty, the date to NOW, the toggle off.
void ClearRepeatDefaults(RepeatDefaults &values, const QDate &now);

// TEXT cut to the repeated texts' length.
QString CutRepeatText(const QString &text);
