#pragma once
// Remembering where each secondary window was and how big, in the [Windows]
// section of the settings file, keyed by the window's object name. Restoring
// keeps the window on a monitor that exists now.
#include <QList>

class QSplitter;
class QWidget;

void CentreWindow(QWidget *w);
void RestoreWindowPosition(QWidget *w, bool keepOnMonitor);
void RestoreWindowSize(QWidget *w, bool keepOnMonitor);
void SaveWindowPosition(QWidget *w);
void SaveWindowSize(QWidget *w);

// The saved position; a window that was never placed is centred over OWNER.
void RestoreWindowPositionOver(QWidget *w, const QWidget *owner);
// The panes of a splitter as the user left them, kept under the window's and
// the splitter's names ("FMain_spLibri=412,388"); a splitter never saved gets
// SHARES of its length.
void RestoreSplitterSizes(QSplitter *s, const QList<int> &shares);
void SaveSplitterSizes(QSplitter *s);
