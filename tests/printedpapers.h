#pragma once
// Helpers of the tests that read printed papers back: a program run to its
// end with its output, and the text of a PDF (poppler-utils' pdftotext).
#include <QProcess>
#include <QString>
#include <QStringList>

struct Run
{
    int code = -1;
    QString out, err;
};

inline Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        r.err = program + QStringLiteral(" did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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
