#pragma once

#include <QString>

#include <exception>
#include <string>

// A runtime or engine error: the number, its description and the source that
// raised it. An error trap is a try/catch around the steps it covers.
class RtError : public std::exception {
public:
    RtError(int number, QString description, QString source = {});

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    QString source_;
    std::string what_;
};

// The runtime's own text for an error number ("Overflow" for 6, ...); an
// unknown number gives "Application-defined or object-defined error".
QString ErrorText(int number);

// Raises an error; a missing description takes the runtime's text for the number.
[[noreturn]] void Raise(int number, const QString& source = {}, const QString& description = {});

// The runtime's error numbers the program meets.
namespace rterr {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPropertyValue = 380;
constexpr int KeyAlreadyAssociated = 457;
constexpr int ObjectRequired = 424;
constexpr int ApplicationDefined = 1004;
}

// "On Error Resume Next" for one step: runs it and passes over any error it raises.
// Returns the error number that was passed over, 0 when the step succeeded.
template <class Step>
int ResumeNext(Step&& step)
{
    try {
        step();
        return 0;
    } catch (const RtError& e) {
        return e.number() ? e.number() : 1;
    } catch (const std::exception&) {
        return rterr::ApplicationDefined;
    }
}
