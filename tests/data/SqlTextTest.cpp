// Reading statement texts as the server will: :NAME placeholders outside
// literals, quoted names and comments; and writing the statements that send
// a query's changes when it was given none.

#include <gtest/gtest.h>

#include "data/ChangeText.h"
#include "data/SqlText.h"

using data::UpdateMode;
using namespace data::sql;

namespace {

// Checks the functions that read and write SQL text, by comparing strings without a server. The
// first half covers reading: placeholders, returning clauses, insert targets, paging, cast
// precisions and the splitting of scripts. The second half builds rows from ChangeColumn, which
// pairs a column's original value with its present one, and checks the update, delete and insert
// texts together with the values bound to them. The larger tests loop over a table of cases and
// put the case's name or text in the trace, so a failure tells which one broke.
TEST(SqlText, PlaceholdersBecomeQuestionMarks) {
    const Parsed p = parseParams(QStringLiteral("select * from t where a = :a and b=:B_2 and c = :a"));
    EXPECT_EQ(p.text, QStringLiteral("select * from t where a = ? and b=? and c = ?"));
    // There is one name for each question mark, repeats included, because values are bound by
    // position. Unquoted names are folded to upper case.
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("A"), QStringLiteral("B_2"), QStringLiteral("A")}));
    // paramNames lists the distinct names instead: :a and :A fold to the same A, so three
    // placeholders give two names.
    EXPECT_EQ(paramNames(QStringLiteral("x = :a or y = :A or z = :b")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(SqlText, LiteralsQuotedNamesAndCommentsAreLeftAlone) {
    // Five places hide a colon: a literal with a doubled quote inside, a quoted name, a q'{...}'
    // literal, a line comment and a block comment that spans lines. The doubled quote in 'it''s
    // :not' must not be taken for the literal's end, or :not would become a parameter.
    const QString text = QStringLiteral(
        "select 'it''s :not', \":notEither\", q'{:nor :this}' -- :comment\n"
        "from t /* :block\n :comment */ where x = :real and y = 'a:b'");
    const Parsed p = parseParams(text);
    EXPECT_EQ(p.names, QStringList{QStringLiteral("REAL")});
    // The expected text is made from the input itself, so a single other character lost or changed
    // would show.
    EXPECT_EQ(p.text, QString(text).replace(QStringLiteral(":real"), QStringLiteral("?")));
}

TEST(SqlText, QuotedPlaceholderKeepsItsCase) {
    const Parsed p = parseParams(QStringLiteral("where a = :\"Mixed Name\""));
    EXPECT_EQ(p.text, QStringLiteral("where a = ?"));
    // The quotes are dropped and the name is not folded, unlike the unquoted names above.
    EXPECT_EQ(p.names, QStringList{QStringLiteral("Mixed Name")});
}

// An execute block binds values in its parameter list only; in its body a
// colon marks the block's own variables, which the server must see as such.
TEST(SqlText, AnExecuteBlockBindsInItsParameterListOnly) {
    // The first case has numeric(10, 2) inside the parameter list, so brackets have to be counted:
    // taking the first closing one for the list's end would leave :A and :b unbound. The two
    // blocks without a parameter list bind nothing, not even where a colon stands in a select. The
    // last case only uses the words executes and block, and is read as an ordinary select.
    struct Case {
        const char* text;
        // Null means the text must come back unchanged.
        const char* parsed;
        QStringList names;
    } cases[] = {
        {"execute block (p_a varchar(10) = :A, p_b numeric(10, 2) = :b) as begin "
         "delete from t where a = :p_a and b = :p_b; end",
         "execute block (p_a varchar(10) = ?, p_b numeric(10, 2) = ?) as begin "
         "delete from t where a = :p_a and b = :p_b; end",
         {QStringLiteral("A"), QStringLiteral("B")}},
        {" /* c */ EXECUTE\nBLOCK as declare x int; begin x = :x; end", nullptr, {}},
        {"execute block returns (x int) as begin select :y from t into :x; suspend; end", nullptr, {}},
        // Not a block: every :NAME is a value.
        {"select :p_a from executes where block = :b", "select ? from executes where block = ?",
         {QStringLiteral("P_A"), QStringLiteral("B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const Parsed p = parseParams(text);
        EXPECT_EQ(p.text, c.parsed ? QString::fromLatin1(c.parsed) : text);
        EXPECT_EQ(p.names, c.names);
    }
}

TEST(SqlText, BareQuestionMarksAreUnnamedPlaceholders) {
    const Parsed p = parseParams(QStringLiteral("insert into t values (?, :b, '?')"));
    // The bare mark gets an empty name that holds its place, so :b stays second, as it is in the
    // statement. The quoted '?' is a literal and takes no place.
    EXPECT_EQ(p.names, (QStringList{QString(), QStringLiteral("B")}));
}

TEST(SqlText, ChosenPlaceholdersAreReplaced) {
    const QString text = QStringLiteral("select '?' from t where a = ? /* ? */ and b like ? or c = ?");
    // The list goes by the position of the real placeholders, so the marks in the literal and the
    // comment are not counted. An empty entry keeps its question mark, the second entry replaces
    // the one after like, and the third placeholder, beyond the list's end, stays as it is.
    EXPECT_EQ(replacePlaceholders(text, {QString(), QStringLiteral("cast(? as x)")}),
              QStringLiteral("select '?' from t where a = ? /* ? */ and b like cast(? as x) or c = ?"));
    EXPECT_EQ(replacePlaceholders(text, {}), text);
}

TEST(SqlText, UnterminatedLiteralAndLoneColon) {
    // A literal or block comment that is not closed runs to the end of the text, so a colon inside
    // it binds nothing.
    EXPECT_TRUE(parseParams(QStringLiteral("select ':a")).names.isEmpty());
    // A colon followed by a blank or by the end of the text has no name and is no placeholder.
    EXPECT_TRUE(parseParams(QStringLiteral("select a : b, x:")).names.isEmpty());
    EXPECT_TRUE(parseParams(QStringLiteral("select 1 /* :a")).names.isEmpty());
}

TEST(SqlText, ReturningAndInsertTable) {
    EXPECT_TRUE(hasReturning(QStringLiteral("insert into t (a) values (1) RETURNING id")));
    // The word counts neither inside a literal nor inside a comment, and the next check shows that
    // it must stand as a whole word.
    EXPECT_FALSE(hasReturning(QStringLiteral("insert into t (a) values ('returning') -- returning")));
    EXPECT_FALSE(hasReturning(QStringLiteral("insert into returnings (a) values (1)")));
    // An unquoted table name is folded to upper case, the way the server stores it, while a quoted
    // one keeps its case. Leading comments and line breaks are skipped, and a statement other than
    // an insert gives an empty name.
    EXPECT_EQ(insertTable(QStringLiteral("  INSERT into sFATDETAY (a) values (:a)")), QStringLiteral("SFATDETAY"));
    EXPECT_EQ(insertTable(QStringLiteral("insert into \"Mixed\" (a) values (1)")), QStringLiteral("Mixed"));
    EXPECT_EQ(insertTable(QStringLiteral("/* c */ insert\ninto stok values (1)")), QStringLiteral("STOK"));
    EXPECT_EQ(insertTable(QStringLiteral("update stok set a = 1")), QString());
    EXPECT_EQ(trimStatement(QStringLiteral("insert into t values (1);  \n")), QStringLiteral("insert into t values (1)"));
    // A quote inside a name is doubled, so the name cannot end early: a"b becomes "a""b".
    EXPECT_EQ(quoteIdent(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// The precision a select declares for a cast column, found by the column's
// name; a cast compared in a condition names no column.
// A select is read in pages by skipping what came before; one that limits,
// skips or locks its rows itself, or is no select, is read as written.
TEST(SqlText, PagedSelectOnlyForAPlainSelect) {
    // Its two question marks follow the select's own placeholders, so the rows to skip and the
    // page size are bound last, in that order. The leading line break matters for a select that
    // ends in a line comment, which would otherwise swallow the clause.
    const QString page = QStringLiteral("\noffset ? rows fetch next ? rows only");
    struct Case {
        const char* text;
        const char* paged;  // nullptr: read as written
    };
    // The limiting words count as keywords only: 'first rows' in a literal and "ROWS" as a quoted
    // name still allow paging. A limit inside a subselect refuses it, even though the outer select
    // has none. A trailing semicolon is cut before the clause is added, while leading blanks stay.
    const Case cases[] = {
        {"select a from t where b = ? order by a", "select a from t where b = ? order by a"},
        {"  SELECT a from t;  ", "  SELECT a from t"},
        {"with x as (select a from t) select a from x", "with x as (select a from t) select a from x"},
        {"select a from t union all select b from u", "select a from t union all select b from u"},
        {"select a from t -- the last line", "select a from t -- the last line"},
        {"select 'first rows' from t", "select 'first rows' from t"},
        {"select \"ROWS\" from t", "select \"ROWS\" from t"},
        {"select first 5 a from t", nullptr},
        {"select skip 5 a from t", nullptr},
        {"select a from t rows 10", nullptr},
        {"select a from t offset 1 rows", nullptr},
        {"select a from t fetch first 1 row only", nullptr},
        {"select a from t for update", nullptr},
        {"select a from t with lock", nullptr},
        {"select a from (select first 1 a from t)", nullptr},
        {"execute procedure p", nullptr},
        {"execute block returns (a int) as begin suspend; end", nullptr},
        {"update t set a = 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A statement that cannot be paged gives an empty text, which tells it apart from a paged
        // one.
        EXPECT_EQ(pagedSelect(QString::fromUtf8(c.text)), c.paged ? QString::fromUtf8(c.paged) + page : QString());
    }
}

TEST(SqlText, CastPrecisionsByColumnName) {
    // Two of the five casts count. The first is named a and folded to A with precision 10, the
    // second keeps its quoted name Bb with 9. The cast of c has no name after it, the cast of d is
    // part of a condition, and the last one is inside a literal.
    const auto found = castPrecisions(QStringLiteral(
        "select cast(a as numeric(10,2)) a, cast(b as decimal(9, 2)) as \"Bb\", cast(c as numeric(18,4)) "
        "from t where cast(d as numeric(5,2)) = :d and x = 'cast(e as numeric(4,2)) e'"));
    QStringList shown;
    for (const auto& f : found)
        shown << f.column + QLatin1Char('=') + QString::number(f.precision);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A=10"), QStringLiteral("Bb=9")}));
}

// Scripts written for isql: the schema's triggers and the demo's block
// hold semicolons inside, and a literal or comment may hold a terminator.
TEST(SqlText, ScriptStatementsFollowTheTerminator) {
    // The set term lines are used up by the splitter and do not appear among the expected
    // statements. In the trigger case the terminator becomes ^, so the semicolon after new.a = 1
    // stays in the body and end^ closes the statement; "set term ; ^" is itself ended by ^ and
    // brings the semicolon back for the commit. A comment ahead of a statement stays with it,
    // while comments with no statement after them are dropped.
    struct Case {
        const char* name;
        const char* script;
        // Written without their terminators and without the blanks around them.
        std::vector<const char*> statements;
    } cases[] = {
        {"plain", "create table t (a int);\n insert into t values (1) ;\ncommit;", {"create table t (a int)", "insert into t values (1)", "commit"}},
        {"last statement without terminator", "delete from t; select 1 from rdb$database", {"delete from t", "select 1 from rdb$database"}},
        {"set term around a trigger",
         "set term ^ ;\ncreate trigger x for t before insert as\nbegin\n  new.a = 1;\nend^\nset term ; ^\ncommit;",
         {"create trigger x for t before insert as\nbegin\n  new.a = 1;\nend", "commit"}},
        {"set term in any case, terminator glued on", "SET TERM !!;\nexecute block as begin end!!\nSet Term ;!!\nselect 1 from t;",
         {"execute block as begin end", "select 1 from t"}},
        {"terminators inside literals, quoted names and comments",
         "insert into t values ('a;b', 'it''s;');\n-- not; a statement\n/* nor; this */ select \"x;y\" from t;",
         {"insert into t values ('a;b', 'it''s;')", "-- not; a statement\n/* nor; this */ select \"x;y\" from t"}},
        {"the old terminator ends nothing after set term", "set term ^;\nexecute block as begin x = 1; y = 2; end^",
         {"execute block as begin x = 1; y = 2; end"}},
        {"blanks and comments alone are no statement", "  ;\n/* end of script */\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> expected;
        for (const char* st : c.statements)
            expected.push_back(QString::fromLatin1(st));
        // The whole lists are compared, so an extra empty statement would fail as well.
        EXPECT_EQ(scriptStatements(QString::fromLatin1(c.script)), expected);
    }
}

// The values bound to a written statement, in order, as text ("null" for none).
QStringList shown(const std::vector<QVariant>& values) {
    QStringList out;
    for (const QVariant& v : values)
        out << (v.isValid() ? v.toString() : QStringLiteral("null"));
    return out;
}

// Takes the original value first, as a row's history reads, whereas ChangeColumn is filled with
// the present value first; hence the swap in the braces.
ChangeColumn column(const char* name, QVariant original, QVariant value, bool blob = false) {
    return {QString::fromLatin1(name), blob, std::move(value), std::move(original)};
}

// A row of STOK as a select read it and a clerk then changed it: the name
// changed, the code stayed, the price went from nothing to a value, the
// picture (a blob) stayed.
std::vector<ChangeColumn> editedRow() {
    // SAD and SFIYAT are the two changed columns, and SFIYAT's original is null. The final true
    // marks SRESIM as a blob.
    return {column("SID", 7, 7), column("SKOD", "K1", "K1"), column("SAD", "old", "new"),
            column("SFIYAT", QVariant(), 2.5), column("SRESIM", QByteArray("img"), QByteArray("img"), true)};
}

// The row is found by the key alone, by the key and what changed, or, with
// no key in the result, by every column the server can compare; values go
// in the order of the placeholders: the new ones first, then the originals.
TEST(ChangeText, UpdatesFindTheRowAsTheModeSays) {
    const QStringList key{QStringLiteral("SID")};
    // In the first case "new" and 2.5 fill the set list, then 7, K1, old and null fill the
    // conditions. "is not distinct from" is needed for that null: with "=" a null original would
    // match no row. A key changed from 7 to 8 is set to 8 but looked up by 7, and is compared once
    // though it is both key and change. When SDEPO is absent from the result, half a key could
    // match several rows, so the comparison falls back to all comparable columns.
    struct Case {
        const char* name;
        UpdateMode mode;
        QStringList keys;
        std::vector<ChangeColumn> columns;
        // Empty when no column changed, which is how the writer says there is nothing to send.
        const char* text;
        QStringList values;
    } cases[] = {
        {"by every column but the blob", UpdateMode::WhereAll, key, editedRow(),
         "update \"STOK\" set \"SAD\" = ?, \"SFIYAT\" = ? where \"SID\" is not distinct from ? and "
         "\"SKOD\" is not distinct from ? and \"SAD\" is not distinct from ? and \"SFIYAT\" is not distinct from ?",
         {"new", "2.5", "7", "K1", "old", "null"}},
        {"by the key", UpdateMode::WhereKeyOnly, key, editedRow(),
         "update \"STOK\" set \"SAD\" = ?, \"SFIYAT\" = ? where \"SID\" is not distinct from ?",
         {"new", "2.5", "7"}},
        {"by the key and what changed", UpdateMode::WhereChanged, key, editedRow(),
         "update \"STOK\" set \"SAD\" = ?, \"SFIYAT\" = ? where \"SID\" is not distinct from ? and "
         "\"SAD\" is not distinct from ? and \"SFIYAT\" is not distinct from ?",
         {"new", "2.5", "7", "old", "null"}},
        {"a changed key is compared once", UpdateMode::WhereChanged, key,
         {column("SID", 7, 8), column("SAD", "a", "a")},
         "update \"STOK\" set \"SID\" = ? where \"SID\" is not distinct from ?", {"8", "7"}},
        {"a key the result lacks is no key", UpdateMode::WhereKeyOnly,
         {QStringLiteral("SID"), QStringLiteral("SDEPO")}, {column("SID", 7, 7), column("SAD", "a", "b")},
         "update \"STOK\" set \"SAD\" = ? where \"SID\" is not distinct from ? and \"SAD\" is not distinct from ?",
         {"b", "7", "a"}},
        {"keys match without regard to case, in the key's order", UpdateMode::WhereKeyOnly,
         {QStringLiteral("sira"), QStringLiteral("sid")},
         {column("SID", 7, 7), column("SIRA", 2, 2), column("SAD", "a", "b")},
         "update \"STOK\" set \"SAD\" = ? where \"SIRA\" is not distinct from ? and \"SID\" is not distinct from ?",
         {"b", "2", "7"}},
        {"a value that became null is a change", UpdateMode::WhereKeyOnly, key,
         {column("SID", 7, 7), column("SAD", "a", QVariant())},
         "update \"STOK\" set \"SAD\" = ? where \"SID\" is not distinct from ?", {"null", "7"}},
        {"null stayed null: nothing to send", UpdateMode::WhereKeyOnly, key,
         {column("SID", 7, 7), column("SAD", QVariant(), QVariant())}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys are given apart from the columns, because a key may name a column that the
        // result lacks.
        const ChangeStatement st = updateStatement(QStringLiteral("STOK"), c.columns, c.keys, c.mode);
        EXPECT_EQ(st.text, QString::fromLatin1(c.text));
        EXPECT_EQ(shown(st.values), c.values);
    }
}

TEST(ChangeText, DeletesFindTheRowByItsOriginalValues) {
    const QStringList key{QStringLiteral("SID")};
    // The row deleted is the edited one, whose name is now "new", yet "old" is bound, since the
    // table still holds the original. For the same reason WhereChanged comes down to the key
    // alone: a delete sends no changes, so the edited columns are not compared.
    struct Case {
        const char* name;
        UpdateMode mode;
        QStringList keys;
        const char* text;
        QStringList values;
    } cases[] = {
        {"by every column but the blob", UpdateMode::WhereAll, key,
         "delete from \"STOK\" where \"SID\" is not distinct from ? and \"SKOD\" is not distinct from ? and "
         "\"SAD\" is not distinct from ? and \"SFIYAT\" is not distinct from ?",
         {"7", "K1", "old", "null"}},
        {"by the key", UpdateMode::WhereKeyOnly, key, "delete from \"STOK\" where \"SID\" is not distinct from ?",
         {"7"}},
        {"nothing changed: by the key", UpdateMode::WhereChanged, key,
         "delete from \"STOK\" where \"SID\" is not distinct from ?", {"7"}},
        {"no key: by every column", UpdateMode::WhereKeyOnly, {},
         "delete from \"STOK\" where \"SID\" is not distinct from ? and \"SKOD\" is not distinct from ? and "
         "\"SAD\" is not distinct from ? and \"SFIYAT\" is not distinct from ?",
         {"7", "K1", "old", "null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same edited row serves all cases; mode and keys alone decide which of its columns
        // are compared.
        const ChangeStatement st = deleteStatement(QStringLiteral("STOK"), editedRow(), c.keys, c.mode);
        EXPECT_EQ(st.text, QString::fromLatin1(c.text));
        EXPECT_EQ(shown(st.values), c.values);
    }
}

// An insert leaves out what is null, so that the table's defaults and
// generators fill it, and asks for the key back.
TEST(ChangeText, InsertsSendWhatIsNotNull) {
    // Columns are written in the result's order, but the returning list follows the key's: SID and
    // SIRA go in as 7 and 2 and come back as SIRA, SID. A blob is sent here although it is not
    // used in conditions. A row of nulls needs "default values", because an insert with an empty
    // column list is not valid SQL.
    struct Case {
        const char* name;
        QStringList keys;
        std::vector<ChangeColumn> columns;
        const char* text;
        // The null columns have no entry here, since they have no placeholder in the text either.
        QStringList values;
    } cases[] = {
        {"the key left to the table", {QStringLiteral("SID")},
         {column("SID", QVariant(), QVariant()), column("SAD", QVariant(), "new"),
          column("SRESIM", QVariant(), QByteArray("img"), true)},
         "insert into \"STOK\" (\"SAD\", \"SRESIM\") values (?, ?) returning \"SID\"", {"new", "img"}},
        {"nothing but nulls", {QStringLiteral("SID")}, {column("SID", QVariant(), QVariant())},
         "insert into \"STOK\" default values returning \"SID\"", {}},
        {"a key the result lacks asks for nothing", {QStringLiteral("SID")}, {column("SAD", QVariant(), "a")},
         "insert into \"STOK\" (\"SAD\") values (?)", {"a"}},
        {"keys in the key's order", {QStringLiteral("sira"), QStringLiteral("sid")},
         {column("SID", QVariant(), 7), column("SIRA", QVariant(), 2)},
         "insert into \"STOK\" (\"SID\", \"SIRA\") values (?, ?) returning \"SIRA\", \"SID\"", {"7", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeStatement st = insertStatement(QStringLiteral("STOK"), c.columns, c.keys);
        EXPECT_EQ(st.text, QString::fromLatin1(c.text));
        EXPECT_EQ(shown(st.values), c.values);
    }
}

// Table and column names are quoted as stored, so that a mixed-case name
// reaches the right object.
TEST(ChangeText, NamesAreQuoted) {
    // The quotes inside the table's name are doubled and "Ad" is not folded to upper case. With no
    // keys given, the row is found by its one column.
    const ChangeStatement st = updateStatement(QStringLiteral("Eski \"Stok\""), {column("Ad", "a", "b")}, {},
                                               UpdateMode::WhereAll);
    EXPECT_EQ(st.text, QStringLiteral("update \"Eski \"\"Stok\"\"\" set \"Ad\" = ? where \"Ad\" is not distinct from ?"));
}

// An insert given as text asks for the key back. Names from the system
// tables are stored upper case when plain; a key named in the program is
// written as it was named.
TEST(ChangeText, AGivenInsertAsksForItsKey) {
    // The semicolon and line break at the end have to be cut before the clause is added, or it
    // would fall outside the statement. With no key to ask for, the text is returned untouched,
    // ending included.
    const QString insert = QStringLiteral("insert into stok (sad) values (:sad);\n");
    struct Case {
        const char* name;
        QStringList keys;
        // Decides how a mixed-case name is read. Stored, "Sid" needs quotes, because unquoted it
        // would be folded to SID and miss the column. Given by the program, sid is meant loosely
        // and stays bare, and quotes are added when the name is no plain word, as with "S ID".
        bool stored;
        const char* text;
    } cases[] = {
        {"no key: as given", {}, true, "insert into stok (sad) values (:sad);\n"},
        {"a stored plain name", {QStringLiteral("SID")}, true, "insert into stok (sad) values (:sad)\nreturning SID"},
        {"a stored mixed-case name", {QStringLiteral("Sid")}, true,
         "insert into stok (sad) values (:sad)\nreturning \"Sid\""},
        {"a name the program gave", {QStringLiteral("sid"), QStringLiteral("sira")}, false,
         "insert into stok (sad) values (:sad)\nreturning sid, sira"},
        {"a name no plain word", {QStringLiteral("S ID")}, false,
         "insert into stok (sad) values (:sad)\nreturning \"S ID\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withReturning(insert, c.keys, c.stored), QString::fromLatin1(c.text));
    }
}

} // namespace
