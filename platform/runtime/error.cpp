/*
 * Carries runtime errors as C++ exceptions. Raise fills in a missing description from the
 * ErrorText table and throws an RtError, which callers catch directly or through ResumeNext.
 */
#include "platform/runtime/error.h"

#include <QHash>

// The text for what() is built here, as UTF-8 such as "6: Overflow", because what() is noexcept
// and returns a pointer that must stay valid as long as the object. The source is not part of it.
RtError::RtError(int number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source))
{
    what_ = QStringLiteral("%1: %2").arg(number_).arg(description_).toStdString();
}

QString ErrorText(int number)
{
    // Built once, on the first call. Numbers without an entry, rterr::ApplicationDefined among
    // them, get the general text below.
    static const QHash<int, QString> texts = {
        {3, "Return without GoSub"},
        {20, "Resume without error"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {74, "Can't rename with different drive"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {321, "Invalid file format"},
        {380, "Invalid property value"},
        {401, "Can't show non-modal form when modal form is displayed"},
        {424, "Object required"},
        {438, "Object doesn't support this property or method"},
        {449, "Argument not optional"},
        {457, "This key is already associated with an element of this collection"},
        {481, "Invalid picture"},
    };
    auto it = texts.constFind(number);
    if (it != texts.constEnd())
        return *it;
    return QStringLiteral("Application-defined or object-defined error");
}

// Source comes before description here but after it in the RtError constructor; both are strings,
// so the compiler would not notice a swap.
void Raise(int number, const QString& source, const QString& description)
{
    throw RtError(number, description.isEmpty() ? ErrorText(number) : description, source);
}
