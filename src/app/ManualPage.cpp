/*
 * Builds the read-only "Manuale" page: a fixed list of Italian hint lines on the grid filters, the
 * right mouse button, the imports, the image capture and the commerce mode, joined into one plain
 * text. Lines is static, so the text can be had without creating the widget. Its last lines
 * include the actual settings file path, read when the list is built.
 */
#include "app/ManualPage.h"

#include "core/AppPaths.h"

#include <QDir>

ManualPage::ManualPage(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("mManuale"));
    setReadOnly(true);
    // No wrapping, with both scroll bars always shown: each hint, however long, stays on one line
    // and is reached by scrolling sideways.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFont(QStringLiteral("Verdana")));
    // Each list entry becomes one line; the empty QString() entries become blank lines that
    // separate the groups of hints.
    setPlainText(Lines().join(QLatin1Char('\n')));
}

// Builds the list anew on every call, so the settings path is the one AppPaths gives at that
// moment, shown with the platform's native separators.
QStringList ManualPage::Lines()
{
    return {
        QStringLiteral(
            "Le caselle superiori della griglia si chiamano \"filtro\", perché permettono di filtrare i dati "
            "secondo i criteri in esse contenuti."),
        QStringLiteral("Per usare il filtro è sufficiente scrivere nella cella un testo e premere il tasto INVIO. "
                       "Verranno mostrati solo i record (i libri) che in quella colonna contengono quel testo."),
        QStringLiteral("Per i campi (le colonne) numerici o data è possibile usare anche gli operatori"),
        QStringLiteral("  <  (minore)"),
        QStringLiteral("  <= (minore o uguale)"),
        QStringLiteral("  >  (maggiore)"),
        QStringLiteral("  >= (maggiore o uguale)"),
        QStringLiteral("  <> (diverso)"),
        QString(),
        QStringLiteral("Filtri speciali:"),
        QStringLiteral("- per i campi testuali si possono usare anche:"),
        QStringLiteral("  '' (due apici singoli) o \"\" (due virgolette) che significa (vuoto)"),
        QStringLiteral("  <>'' o <>\"\" (non vuoto)"),
        QStringLiteral("- per tutti i campi è possibile usare"),
        QStringLiteral("  !  (NULL)"),
        QStringLiteral("  !! (NOT NULL)."),
        QString(),
        QStringLiteral("Usa il tasto destro del mouse! È abilitato in molti posti."),
        QString(),
        QStringLiteral("Si può importare dati da altri archivi di Varnok, sia un singolo libro che un gruppo di libri, "
                       "usando i filtri."),
        QStringLiteral("Si può importare inoltre da file CSV (Comma Separated Value), di solito fatti con Excel. Per "
                       "esempi o informazioni contattatemi!"),
        QString(),
        QStringLiteral("Le immagini si acquisiscono dalla pagina \"Immagini\" del libro con scanner e webcam. Se "
                       "nessuno scanner compare nell'elenco, la finestra ne spiega il motivo: di solito il driver "
                       "SANE dello scanner non è attivo in /etc/sane.d/dll.conf oppure l'utente non ha il permesso "
                       "di usarlo (gruppo \"scanner\"). Il file README spiega come abilitarlo."),
        QString(),
        // The program never writes this preference: the user sets it in the file.
        QStringLiteral("Modalità commercio (pagina \"Sconti\", scheda \"Commercio\", comandi di vendita, "
                       "impostazioni del negozio e \"Sync...\"): chiudi Varnok, scrivi la riga"),
        QStringLiteral("  Commercio=1"),
        QStringLiteral("nella sezione [Preferenze] del file delle impostazioni"),
        QStringLiteral("  ") + QDir::toNativeSeparators(AppPaths::settingsFilePath()),
        QStringLiteral("e riavvia. Con Commercio=0, o senza la riga, la modalità è spenta."),
    };
}
