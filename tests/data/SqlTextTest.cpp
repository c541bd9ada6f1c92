// Reading statement texts as the server will: :NAME placeholders outside
// literals, quoted names and comments.

#include <gtest/gtest.h>

#include "data/SqlText.h"

using namespace data::sql;

namespace {

TEST(SqlText, PlaceholdersBecomeQuestionMarks) {
    const Parsed p = parseParams(QStringLiteral("select * from t where a = :a and b=:B_2 and c = :a"));
    EXPECT_EQ(p.text, QStringLiteral("select * from t where a = ? and b=? and c = ?"));
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("A"), QStringLiteral("B_2"), QStringLiteral("A")}));
    EXPECT_EQ(paramNames(QStringLiteral("x = :a or y = :A or z = :b")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(SqlText, LiteralsQuotedNamesAndCommentsAreLeftAlone) {
    const QString text = QStringLiteral(
        "select 'it''s :not', \":notEither\", q'{:nor :this}' -- :comment\n"
        "from t /* :block\n :comment */ where x = :real and y = 'a:b'");
    const Parsed p = parseParams(text);
    EXPECT_EQ(p.names, QStringList{QStringLiteral("REAL")});
    EXPECT_EQ(p.text, QString(text).replace(QStringLiteral(":real"), QStringLiteral("?")));
}

TEST(SqlText, QuotedPlaceholderKeepsItsCase) {
    const Parsed p = parseParams(QStringLiteral("where a = :\"Mixed Name\""));
    EXPECT_EQ(p.text, QStringLiteral("where a = ?"));
    EXPECT_EQ(p.names, QStringList{QStringLiteral("Mixed Name")});
}

// An execute block binds values in its parameter list only; in its body a
// colon marks the block's own variables, which the server must see as such.
TEST(SqlText, AnExecuteBlockBindsInItsParameterListOnly) {
    struct Case {
        const char* text;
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
    EXPECT_EQ(p.names, (QStringList{QString(), QStringLiteral("B")}));
}

TEST(SqlText, ChosenPlaceholdersAreReplaced) {
    const QString text = QStringLiteral("select '?' from t where a = ? /* ? */ and b like ? or c = ?");
    EXPECT_EQ(replacePlaceholders(text, {QString(), QStringLiteral("cast(? as x)")}),
              QStringLiteral("select '?' from t where a = ? /* ? */ and b like cast(? as x) or c = ?"));
    EXPECT_EQ(replacePlaceholders(text, {}), text);
}

TEST(SqlText, UnterminatedLiteralAndLoneColon) {
    EXPECT_TRUE(parseParams(QStringLiteral("select ':a")).names.isEmpty());
    EXPECT_TRUE(parseParams(QStringLiteral("select a : b, x:")).names.isEmpty());
    EXPECT_TRUE(parseParams(QStringLiteral("select 1 /* :a")).names.isEmpty());
}

TEST(SqlText, ReturningAndInsertTable) {
    EXPECT_TRUE(hasReturning(QStringLiteral("insert into t (a) values (1) RETURNING id")));
    EXPECT_FALSE(hasReturning(QStringLiteral("insert into t (a) values ('returning') -- returning")));
    EXPECT_FALSE(hasReturning(QStringLiteral("insert into returnings (a) values (1)")));
    EXPECT_EQ(insertTable(QStringLiteral("  INSERT into sFATDETAY (a) values (:a)")), QStringLiteral("SFATDETAY"));
    EXPECT_EQ(insertTable(QStringLiteral("insert into \"Mixed\" (a) values (1)")), QStringLiteral("Mixed"));
    EXPECT_EQ(insertTable(QStringLiteral("/* c */ insert\ninto stok values (1)")), QStringLiteral("STOK"));
    EXPECT_EQ(insertTable(QStringLiteral("update stok set a = 1")), QString());
    EXPECT_EQ(trimStatement(QStringLiteral("insert into t values (1);  \n")), QStringLiteral("insert into t values (1)"));
    EXPECT_EQ(quoteIdent(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// The precision a select declares for a cast column, found by the column's
// name; a cast compared in a condition names no column.
TEST(SqlText, CastPrecisionsByColumnName) {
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
    struct Case {
        const char* name;
        const char* script;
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
        EXPECT_EQ(scriptStatements(QString::fromLatin1(c.script)), expected);
    }
}

} // namespace
