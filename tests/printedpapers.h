#pragma once
// Helpers of the tests that read printed papers back: a program run to its
// end with its output, and the text of a PDF (poppler-utils' pdftotext).
#include "processrun.h"

inline Run run(const QString &program, const QStringList &args)
{
    return runProcess(program, args, QProcessEnvironment::systemEnvironment(), 60000);
}

// The text of a PDF, its words separated by single blanks.
inline QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
        .out.simplified();
}

// The text of a PDF with its lines as laid out on the page (words of one
// line stay on one line, in their order from the left).
inline QString pdfLayoutText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                             QStringLiteral("-")})
        .out;
}
