/*
 * Turns an OPENFILENAME record into a modal Qt file dialog and writes the user's choice back into
 * the same record. Both public entry points go through ShowFileDialog, which fills a
 * HookedFileDialog, runs it, and touches the result fields only after an accepted choice.
 * Acceptance passes through accept(), which makes the record's checks and then lets the hook
 * object. The hook can object through its return value or through a table of results keyed by
 * window handle, shared with SetDialogMsgResult and GetDialogMsgResult.
 */
#include "platform/forms/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>

#include "platform/runtime/dialogs.h"

namespace {

DWORD& lastError()
{
    static DWORD error = 0;
    return error;
}

// Keyed by the hook's child window, not the dialog itself. The dialog's destructor removes its
// entry, so no answer outlives the window it was given for.
QHash<HWND, LONG>& msgResults()
{
    static QHash<HWND, LONG> results;
    return results;
}

// The text up to the first NUL.
QString UpToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Padded with NULs to the capacity; a longer text is kept whole with one
// closing NUL, as paths have no length limit here.
QString Padded(const QString& text, DWORD capacity)
{
    // The subtraction is done signed, so a text longer than the capacity gives a negative number
    // and not a huge one. "abc" with capacity 8 gets 5 NULs; with capacity 2 it gets one and is 4
    // long.
    return text + QString(std::max<qsizetype>(qsizetype(capacity) - text.size(), 1), QChar(0));
}

struct FilterPair {
    QString description;
    QString patterns;
};

// "Text NUL *.txt NUL All NUL *.* NUL NUL" splits into Text, *.txt, All, *.* and two empty parts;
// the empty description at index 4 ends the list with two pairs. A last description without a
// pattern is dropped.
QList<FilterPair> FilterPairs(const QString& filter)
{
    QList<FilterPair> pairs;
    const QStringList parts = filter.split(QChar(0));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        pairs.append({parts[i], parts[i + 1]});
    }
    return pairs;
}

// The dialog with the record's checks and the hook's notifications.
class HookedFileDialog : public QFileDialog {
public:
    // The record is held by reference and read again at each check, so it must outlive the dialog.
    HookedFileDialog(QWidget* parent, OPENFILENAME& ofn, bool save)
        : QFileDialog(parent), ofn_(ofn), save_(save)
    {
        hwnd_ = RegisterWindow(this, QStringLiteral("FileDialog"));
        auto* child = new QWidget(this);
        child->hide();
        child_ = RegisterWindow(child, QStringLiteral("FileDialogHook"));
    }
    ~HookedFileDialog() override { msgResults().remove(child_); }

    HWND hookWindow() const { return child_; }
    const QStringList& chosen() const { return chosen_; }

    // Without the flag or a procedure the answer is 0, which accept() takes as no objection. The
    // test also keeps an empty std::function from being called, which would throw.
    LRESULT hook(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        if (!(ofn_.Flags & OFN_ENABLEHOOK) || !ofn_.lpfnHook)
            return 0;
        return ofn_.lpfnHook(child_, msg, wParam, lParam);
    }
    // The header lives on this stack frame, so a hook may use the lParam pointer only during the
    // call.
    LRESULT notify(UINT code)
    {
        NMHDR header{hwnd_, 0, code};
        return hook(WM_NOTIFY, 0, LPARAM(&header));
    }

    // Each early return leaves the dialog open, since only QDialog::accept() closes it.
    void accept() override
    {
        QStringList files = selectedFiles();
        if (files.isEmpty())
            return;
        if (files.size() == 1 && QFileInfo(files[0]).isDir()) {
            setDirectory(files[0]);  // a folder typed or chosen is opened, not returned
            return;
        }
        // The extension goes on before the checks below, so they test the final name: with "txt",
        // "report" becomes "report.txt", while "a.b" stays because it already has a dot.
        for (QString& file : files) {
            if (!ofn_.lpstrDefExt.isEmpty() && !QFileInfo(file).fileName().contains(QLatin1Char('.')))
                file += QLatin1Char('.') + ofn_.lpstrDefExt;
        }
        const QString title = windowTitle();
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (!save_ && (ofn_.Flags & OFN_FILEMUSTEXIST) && !info.exists()) {
                MsgBox(info.fileName() + QStringLiteral("\r\nFile not found.\r\nCheck the file name and try again."),
                       vbOKOnly | vbExclamation, title);
                return;
            }
            if (save_ && (ofn_.Flags & OFN_OVERWRITEPROMPT) && info.exists()) {
                if (MsgBox(info.fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                           vbYesNo | vbExclamation, title) != vbYes)
                    return;
            }
        }
        // An objection stored during an earlier attempt would otherwise still be there and block
        // this one.
        SetDialogMsgResult(child_, 0);
        if (notify(CDN_FILEOK) != 0 || GetDialogMsgResult(child_) != 0)
            return;  // the hook keeps the dialog open
        // Kept separately because selectedFiles() does not have the added extensions.
        chosen_ = files;
        QDialog::accept();
    }

private:
    OPENFILENAME& ofn_;
    bool save_;
    HWND hwnd_ = 0;
    HWND child_ = 0;
    QStringList chosen_;
};

BOOL ShowFileDialog(OPENFILENAME& ofn, bool save)
{
    lastError() = 0;
    const bool multi = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
    QWidget* owner = ofn.hwndOwner ? WidgetOf(ofn.hwndOwner) : nullptr;
    HookedFileDialog dialog(owner ? owner->window() : nullptr, ofn, save);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked through MsgBox instead
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog.setWindowTitle(!ofn.lpstrTitle.isEmpty() ? ofn.lpstrTitle
                                                    : save ? QStringLiteral("Save As") : QStringLiteral("Open"));

    const QList<FilterPair> pairs = FilterPairs(ofn.lpstrFilter);
    QStringList filters;
    for (const FilterPair& pair : pairs) {
        QString patterns = pair.patterns;
        // Qt separates patterns with spaces inside the brackets, so "*.bmp;*.jpg" becomes "(*.bmp
        // *.jpg)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << pair.description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // With three filters, index 2 selects position 1; 0 or 7 falls back to the first.
        const qsizetype index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= DWORD(filters.size())
            ? qsizetype(ofn.nFilterIndex) - 1 : 0;
        dialog.selectNameFilter(filters[index]);
    }
    if (!ofn.lpstrInitialDir.isEmpty())
        dialog.setDirectory(ofn.lpstrInitialDir);
    const QString first = UpToNul(ofn.lpstrFile);
    if (!first.isEmpty())
        dialog.selectFile(first);

    // Connected after the setup above, so filling the dialog does not notify the hook before
    // WM_INITDIALOG.
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [&dialog](const QString&) {
        dialog.notify(CDN_SELCHANGE);
    });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog](const QString&) {
        dialog.notify(CDN_FOLDERCHANGE);
    });
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString&) {
        dialog.notify(CDN_TYPECHANGE);
    });

    // its size and frame are known before the hook places it
    dialog.resize(dialog.sizeHint());
    // Forces the native window to be created without showing it.
    dialog.winId();
    dialog.hook(WM_INITDIALOG);
    const int answer = dialog.exec();
    // Sent after a cancel too, while the dialog object and its handles still exist.
    dialog.hook(WM_DESTROY);
    if (answer != QDialog::Accepted || dialog.chosen().isEmpty())
        return FALSE;

    const QStringList& files = dialog.chosen();
    QString result;
    // Several files give the folder, then bare names: "/d NUL a.txt NUL b.txt NUL". Padded adds at
    // least one more NUL, which makes the double NUL that ends the list. A single file is returned
    // as a full path, even when several were allowed.
    if (multi && files.size() > 1) {
        result = QFileInfo(files[0]).absolutePath();
        for (const QString& file : files)
            result += QChar(0) + QFileInfo(file).fileName();
        result += QChar(0);
    } else {
        result = files[0];
    }
    ofn.lpstrFile = Padded(result, ofn.nMaxFile);
    // The capacity grows with the text: a 300-character path in a 260-character field leaves 301
    // here.
    ofn.nMaxFile = std::max(ofn.nMaxFile, DWORD(ofn.lpstrFile.size()));
    if (!multi) {
        ofn.lpstrFileTitle = Padded(QFileInfo(files[0]).fileName(), ofn.nMaxFileTitle);
        ofn.nMaxFileTitle = std::max(ofn.nMaxFileTitle, DWORD(ofn.lpstrFileTitle.size()));
    }
    // the dialog names the chosen type by its description alone
    const QString chosenName = dialog.selectedNameFilter().trimmed();
    qsizetype chosenFilter = -1;
    for (qsizetype i = 0; i < filters.size() && chosenFilter < 0; ++i)
        if (filters[i] == chosenName || pairs[i].description.trimmed() == chosenName)
            chosenFilter = i;
    // When no filter matches the dialog's name for it, the caller's index stays.
    ofn.nFilterIndex = chosenFilter >= 0 ? DWORD(chosenFilter + 1) : ofn.nFilterIndex;
    if (!ofn.lpstrDefExt.isEmpty()
        && QFileInfo(files[0]).suffix().compare(ofn.lpstrDefExt, Qt::CaseInsensitive) != 0)
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    return TRUE;
}

} // namespace

BOOL GetOpenFileName(OPENFILENAME& ofn)
{
    return ShowFileDialog(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME& ofn)
{
    return ShowFileDialog(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return lastError();
}

// Returns the answer it replaces, 0 if there was none, as SetWindowLong does.
LONG SetDialogMsgResult(HWND hDlg, LONG result)
{
    const LONG previous = msgResults().value(hDlg, 0);
    msgResults().insert(hDlg, result);
    return previous;
}

LONG GetDialogMsgResult(HWND hDlg)
{
    return msgResults().value(hDlg, 0);
}
