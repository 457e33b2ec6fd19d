/*
 * Builds the Polish messages about the rename journal and its runs: failures to write the journal,
 * questions after an interrupted run or before an undo, notes on success, and reports on untrusted
 * or unreadable journals. Paths are turned from file-system bytes into QString with
 * QFile::decodeName. File counts go through Files for the noun form. Lists of paths stop at
 * kListed entries, with a closing line counting the rest.
 */
#include "session/journal_texts.h"

#include <cstring>

#include <QFile>

#include "platform/error_text.h"
#include "session/rename_failures.h"

namespace kestrix::session {

namespace {

// Decodes path bytes the way Qt decodes local file names, so a name shows as the file system's
// encoding gives it.
QString Decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// "1 pliku", "2 plików": the genitive after the number.
QString Files(std::int64_t count) {
    // Only exactly 1 takes the first form; 0, 2, 21 and every other count take the second.
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("pliku")
                                                             : QStringLiteral("plików"));
}

// How many paths a list shows before the rest is given only as a count.
constexpr int kListed = 10;

}  // namespace

QString JournalFailureText(const std::string& folder, int error) {
    // An empty folder means no place for the journal could be chosen, which is told apart from a
    // write failure, whose errno platform::ErrorText turns into text.
    const QString where =
        folder.empty()
            ? QStringLiteral(
                  "Nie można zapisać dziennika zmian nazw: nie wiadomo, gdzie go zapisać (nie ustawiono "
                  "zmiennej HOME ani XDG_STATE_HOME).")
            : QStringLiteral("Nie można zapisać dziennika zmian nazw w katalogu %1:\n%2.")
                  .arg(Decoded(folder), QString::fromStdString(platform::ErrorText(error)));
    // Both cases end with the note that no file was renamed.
    return where + QStringLiteral("\n\nNie zmieniono nazwy żadnego pliku.");
}

QString InterruptedRunQuestion(run::RunKind kind, std::int64_t renamed, std::int64_t entries) {
    // An interrupted undo offers to finish the undo, and an interrupted rename offers to undo it;
    // `renamed` counts the items done so far out of `entries`.
    if (kind == run::RunKind::Undo) {
        return QStringLiteral(
                   "Poprzednie cofanie zmiany nazw plików zostało przerwane przed końcem (poprzednie nazwy "
                   "odzyskało już %1 z %2).\n\n"
                   "Tak – dokończ cofanie: wszystkie pliki wrócą do poprzednich nazw.\n"
                   "Nie – zostaw pliki tak, jak są; resztę zmiany nazw nadal będzie można cofnąć.")
            .arg(renamed)
            .arg(Files(entries));
    }
    return QStringLiteral(
               "Poprzednia zmiana nazw plików została przerwana przed końcem (nowe nazwy otrzymało już %1 "
               "z %2).\n\n"
               "Tak – cofnij przerwaną zmianę: wszystkie pliki wrócą do poprzednich nazw.\n"
               "Nie – zachowaj nowe nazwy plików, które zdążyły je otrzymać.")
        .arg(renamed)
        .arg(Files(entries));
}

QString UnsettledText(const std::vector<run::SettleProblem>& problems) {
    // The heading counts every problem, even when only kListed of them are listed below.
    QString text = QStringLiteral("Nie udało się uporządkować %1 po przerwanej zmianie nazw:\n")
                       .arg(Files(static_cast<std::int64_t>(problems.size())));
    for (size_t i = 0; i < problems.size() && i < kListed; ++i) {
        text += QStringLiteral("\n%1: %2")
                    .arg(Decoded(problems[i].path),
                         QString::fromStdString(problems[i].failure.kind == run::RunFailure::Kind::None
                                                    ? problems[i].reason
                                                    : FailureReason(problems[i].failure)));
    }
    // With 13 problems, 10 are listed and a last line counts the 3 more.
    if (problems.size() > kListed) text += QStringLiteral("\n… i jeszcze %1.").arg(problems.size() - kListed);
    return text;
}

QString RunSucceededNote(run::RunKind kind, std::int64_t renamed) {
    if (kind == run::RunKind::Undo)
        return QStringLiteral("Przywrócono poprzednie nazwy %1.").arg(Files(renamed));
    return QStringLiteral("Zmieniono nazwy %1.").arg(Files(renamed));
}

QString PastRunKindText(const run::PastRun& run) {
    if (run.kind == run::RunKind::Undo) return QStringLiteral("cofnięcie");
    return run.recovered ? QStringLiteral("odzyskanie") : QStringLiteral("zmiana nazw");
}

QString PastRunTimeText(const run::PastRun& run, const QDateTime& now) {
    // startedMicros is divided down to milliseconds, dropping anything under one.
    const QDateTime began = QDateTime::fromMSecsSinceEpoch(run.startedMicros / 1000).toLocalTime();
    const QDateTime here = now.toLocalTime();
    // Only the time is shown when the run began on today's local date, and the date with the time
    // otherwise.
    return began.date() == here.date() ? began.toString(QStringLiteral("HH:mm"))
                                       : began.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString PastRunFolderText(const run::PastRun& run) { return Decoded(run.firstFolder); }

// Worded to follow the verb of UndoQuestion's question.
QString PastRunText(const run::PastRun& run, const QDateTime& now) {
    return QStringLiteral("zmianę nazw %1 z %2 w folderze %3")
        .arg(Files(run.items), PastRunTimeText(run, now), PastRunFolderText(run));
}

QString UndoQuestion(const run::PastRun& run, bool ranElsewhere, const QDateTime& now) {
    QString question = QStringLiteral("Cofnąć %1?").arg(PastRunText(run, now));
    if (ranElsewhere) question += QStringLiteral("\n\nTej zmiany nazw dokonano w innym oknie programu.");
    return question;
}

QString RunGoneText() {
    return QStringLiteral(
        "Tej zmiany nazw nie można już cofnąć: została cofnięta w innym oknie programu albo nie ma jej "
        "już w historii zmian.\n\nNie zmieniono nazwy żadnego pliku.");
}

QString DamagedRunText(const std::string& folder) {
    return QStringLiteral(
               "Dziennik tej zmiany nazw jest uszkodzony, więc nie można jej cofnąć. Odłożono go w katalogu "
               "%1 z końcówką .damaged.\n\nNie zmieniono nazwy żadnego pliku.")
        .arg(Decoded(folder));
}

QString RunBeingTakenBackText() {
    return QStringLiteral(
        "Tę zmianę nazw cofa właśnie inne okno programu.\n\nNie zmieniono nazwy żadnego pliku.");
}

QString UntrustedJournalsText(const std::string& folder, const run::UntrustedJournals& untrusted) {
    // When the journal folder itself is not trusted, that alone is reported, without the list of
    // journals.
    if (untrusted.folder) {
        return QStringLiteral(
                   "Katalog dzienników zmian nazw %1 nie należy do Ciebie albo mogą w nim zapisywać inni "
                   "użytkownicy. Program nie odczytał z niego żadnego dziennika i nie zapisze w nim nowego, "
                   "więc nie zmieni nazw plików, dopóki katalog nie będzie tylko Twój.")
            .arg(Decoded(folder));
    }
    // An empty text stands for nothing to report.
    if (untrusted.journals.empty()) return QString();
    QString text = QStringLiteral(
        "Pominięto dzienniki zmian nazw, które nie należą do Ciebie albo które mogą zmieniać inni "
        "użytkownicy. Program ich nie odczytał i nie zmienił według nich nazw żadnych plików:\n");
    for (size_t i = 0; i < untrusted.journals.size() && i < kListed; ++i)
        text += QStringLiteral("\n%1").arg(Decoded(untrusted.journals[i]));
    if (untrusted.journals.size() > kListed)
        text += QStringLiteral("\n… i jeszcze %1.").arg(untrusted.journals.size() - kListed);
    return text;
}

QString UnusableJournalText(const run::UnusableJournal& journal) {
    using Kind = run::UnusableJournal::Kind;
    // None gives an empty text, and NotOwn and LaterVersion each return their own message; only
    // Damaged falls through to the text built below.
    switch (journal.kind) {
        case Kind::None:
            return QString();
        case Kind::NotOwn:
            return QStringLiteral(
                       "Dziennik zmian nazw %1 nie należy do Ciebie albo mogą go zmieniać inni użytkownicy. "
                       "Program go nie odczytał i nie zmienił według niego nazw żadnych plików.")
                .arg(Decoded(journal.path));
        case Kind::LaterVersion:
            return QStringLiteral(
                       "Dziennik przerwanej zmiany nazw %1 zapisała nowsza wersja programu. Ta wersja go nie "
                       "odczyta: pozostawiono go bez zmian, a przerwaną zmianę nazw uporządkuje nowsza "
                       "wersja.")
                .arg(Decoded(journal.path));
        case Kind::Damaged:
            break;
    }
    QString text =
        QStringLiteral(
            "Dziennik przerwanej zmiany nazw %1 jest uszkodzony i nie da się go odczytać w całości. "
            "Nie można ustalić, które pliki zdążyły otrzymać nowe nazwy, ani cofnąć tej zmiany nazw.")
            .arg(Decoded(journal.path));
    // Where the damaged journal was kept and how many temporary names were settled are added only
    // when present; leftover problems follow in UnsettledText's form.
    if (!journal.keptAt.empty()) {
        text += QStringLiteral(" Dziennik zachowano jako %1.").arg(Decoded(journal.keptAt));
    }
    if (journal.settled > 0) {
        text += QStringLiteral(" Uporządkowano nazwy tymczasowe %1, na które wskazuje jego czytelna część.")
                    .arg(Files(journal.settled));
    }
    if (!journal.problems.empty()) text += QStringLiteral("\n\n") + UnsettledText(journal.problems);
    return text;
}

}  // namespace kestrix::session
