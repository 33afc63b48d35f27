#pragma once
// The protocols of a company's chains inspected on one day through the report
// engine, without widgets: each chosen row of Basic_rov is composed with its
// own definition (revprot1/2/3.pts), its chain picture and the chosen
// company, and the pages of all rows are kept together, so that the window
// previews or prints them at once and "tavozz-cli protocols" writes them into
// one file.
//
//   tz::acc::ProtocolRun run(dm, programFolder);
//   tz::rep::TSestava rep;
//   if (run.compose(rows, tz::acc::ProtocolButton::All, companyName, rep) == tz::rep::seOK)
//       rep.exportPages("pdf", path, {1, 9999});
#include "organisation.h"
#include "protocolsbycompany.h"
#include "sestava.h"

#include <QImage>

#include <functional>

namespace tz::acc {

// The picture of a chain on a protocol: its own picture (Pict) when it has
// one, else the library picture named by protocolPictureName; null when there
// is neither (or the library is missing).
QImage protocolPicture(const tz::db::Dataset &row);

class ProtocolRun : public tz::PaperRun
{
public:
    ProtocolRun(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}

    // Composes the rows (positions in Basic_rov) into `into`: its pages hold
    // the protocols of every row in order, its definition that of the last
    // row. Basic_rov returns to the row it stood on. The first failing row
    // ends the run with its result (the engine has shown its message).
    // `eachRow` is called after every row (the window keeps itself alive).
    tz::rep::TSestError compose(const QVector<int> &rows, ProtocolButton button, const QString &companyName,
                                tz::rep::TSestava &into, const std::function<void()> &eachRow = {});

    // After compose(): the definition file of each row.
    QStringList definitionFiles() const { return m_definitions; }

private:
    QStringList m_definitions;
};

} // namespace tz::acc
