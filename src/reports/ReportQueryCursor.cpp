#include "reports/ReportQueryCursor.h"

#include "catalogue/data/Field.h"
#include "catalogue/data/FormatSettings.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/fb/FbStatement.h"

namespace report {

QString displayText(const Field *field, const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString format = field ? field->DisplayFormat() : QString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return format.isEmpty() ? QString::number(value.toLongLong()) : FormatFloat(format, value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(format, value.toDouble());
    case QMetaType::QDate:
        return FormatDateTime(format.isEmpty() ? FormatSettings::global().ShortDateFormat : format,
                              value.toDate().startOfDay());
    default:
        return value.toString();
    }
}

QueryCursor::QueryCursor(const SqlQuery &query) : m_query(query) {}

QueryCursor::~QueryCursor() = default;

bool QueryCursor::first()
{
    m_st.reset();
    m_st = std::make_unique<fb::Statement>(*m_query.Transaction(), m_query.FinalSQL());
    for (const auto &p : m_query.Params())
        if (m_st->hasParameter(p->Name()))
            m_st->setParam(p->Name(), p->Value());
    m_fields.clear();
    for (const fb::Column &c : m_st->columns())
        m_fields.push_back(m_query.FindField(c.name));
    m_st->open();
    return m_st->fetch();
}

bool QueryCursor::next()
{
    return m_st && m_st->isOpen() && m_st->fetch();
}

int QueryCursor::column(const QString &name) const
{
    if (!m_st)
        return -1;
    for (int i = 0; i < m_st->columnCount(); ++i)
        if (m_st->column(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString QueryCursor::text(int column) const
{
    if (column < 0 || !m_st)
        return {};
    return displayText(m_fields[size_t(column)], m_st->value(column));
}

double QueryCursor::number(int column) const
{
    if (column < 0 || !m_st || m_st->isNull(column))
        return 0;
    return m_st->value(column).toDouble();
}

} // namespace report
