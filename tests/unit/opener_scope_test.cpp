// Which links the opener's scope admits: the compiled-in scope of this program, and the rules
// of scopes in general (deny first, "app" rules, command scopes before the global one).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/capabilities.h"
#include "commands/access.h"
#include "commands/platform_traits.h"
#include "operations/opener_scope.h"

namespace quillmar {
namespace {

using nlohmann::json;
using Form = OpenerScope::Form;

// The authority is static because the returned reference points into it: it is built on the first
// call and stays alive for the rest of the run.
const Scope& program_scope() {
  static const auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
  const Scope* scope = (*authority)->global_scope("opener");
  EXPECT_NE(scope, nullptr);
  return *scope;
}

struct LinkCase {
  std::string url;
  // No value means the page named no program. An empty string still counts as naming one, and is
  // refused as such.
  std::optional<std::string> with;
  bool admitted;
};

TEST(OpenerScope, ProgramScopeAdmitsTheFourPrefixesExactlyAsWritten) {
  const std::vector<LinkCase> cases = {
      {"https://example.com/", std::nullopt, true},
      {"https://", std::nullopt, true},
      {"http://example.com/a/b?c#d", std::nullopt, true},
      {"mailto:someone@example.com", std::nullopt, true},
      {"tel:+15551234", std::nullopt, true},
      {"https://.hidden/", std::nullopt, true},  // a leading "." needs no literal match
      {"https://example.com/\nsecond line", std::nullopt, true},
      // Nothing else, and no normalisation before matching.
      {"file:///etc/passwd", std::nullopt, false},
      {"HTTPS://example.com/", std::nullopt, false},
      {"Mailto:someone@example.com", std::nullopt, false},
      {"https:/example.com", std::nullopt, false},
      {" https://example.com", std::nullopt, false},
      {"ftp://example.com/", std::nullopt, false},
      {"javascript:alert(1)", std::nullopt, false},
      {"shell://localhost/", std::nullopt, false},
      {"", std::nullopt, false},
      // No entry of the program has an "app" rule: any program refuses.
      {"https://example.com/", "firefox", false},
      {"https://example.com/", "inAppBrowser", false},
      {"https://example.com/", "", false},
  };
  // from() takes a list of scopes, because a command's own scopes can be joined with the global
  // one. Here the global scope stands alone.
  const auto scope = OpenerScope::from({&program_scope()});
  for (const auto& c : cases) {
    EXPECT_EQ(scope.admits(Form::Url, c.url, c.with), c.admitted)
        << c.url << " with " << c.with.value_or("(none)");
  }
  // URL entries never admit a path.
  EXPECT_FALSE(scope.admits(Form::Path, "https://example.com/", std::nullopt));
}

TEST(OpenerScope, RefusalTexts) {
  EXPECT_EQ(url_refusal("file:///etc/passwd", std::nullopt),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(url_refusal("https://example.com/", "firefox"),
            "Not allowed to open url https://example.com/ with firefox");
  EXPECT_EQ(path_refusal("/tmp/a b", "gimp"), "Not allowed to open path /tmp/a b with gimp");
}

TEST(OpenerScope, AppRules) {
  struct Case {
    json app;  // null: no "app" key
    std::optional<std::string> with;
    bool admitted;
  };
  // Without an "app" key an entry admits only the default program. True admits the default and any
  // named program, and false makes the entry admit nothing. A string admits exactly that name,
  // with case counting, and no longer admits the default.
  const std::vector<Case> cases = {
      {nullptr, std::nullopt, true},    {nullptr, "firefox", false},
      {true, std::nullopt, true},       {true, "firefox", true},
      {false, std::nullopt, false},     {false, "firefox", false},
      {"firefox", "firefox", true},     {"firefox", "Firefox", false},
      {"firefox", std::nullopt, false},
  };
  for (const auto& c : cases) {
    json entry{{"url", "https://*"}};
    // The key is left out altogether for null, since an entry holding "app": null would be a
    // different input.
    if (!c.app.is_null()) entry["app"] = c.app;
    Scope scope;
    scope.allow.push_back(entry);
    EXPECT_EQ(OpenerScope::from({&scope}).admits(Form::Url, "https://x/", c.with), c.admitted)
        << entry.dump() << " with " << c.with.value_or("(none)");
  }
}

TEST(OpenerScope, DenyEntriesWinAndFormsAreToldApartByKeys) {
  Scope command;  // a command scope, read before the global one
  command.deny.push_back({{"url", "https://blocked.example/*"}});
  command.allow.push_back({{"path", "/home/*/Downloads/*"}});
  Scope global;
  global.allow.push_back({{"url", "https://*"}});
  global.deny.push_back({{"path", "/home/*/Downloads/secret*"}});
  // Each scope denies something that the other allows, so the cases show that a deny entry wins
  // whichever scope it comes from: the command scope blocks a link the global one admits, and the
  // global scope blocks a path the command one admits.
  const auto scope = OpenerScope::from({&command, &global});

  struct Case {
    Form form;
    std::string text;
    bool admitted;
  };
  const std::vector<Case> cases = {
      {Form::Url, "https://open.example/", true},
      {Form::Url, "https://blocked.example/page", false},
      {Form::Url, "https://blocked.example", true},  // the whole text must match
      {Form::Path, "/home/ada/Downloads/report.pdf", true},
      {Form::Path, "/home/ada/Downloads/secret.txt", false},
      {Form::Path, "/home/ada/Documents/report.pdf", false},
      {Form::Url, "/home/ada/Downloads/report.pdf", false},  // path entries never match links
      {Form::Path, "https://open.example/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope.admits(c.form, c.text, std::nullopt), c.admitted) << c.text;
  }
}

TEST(OpenerScope, UnreadableEntriesNeverWidenTheScope) {
  Scope allow_only;
  for (json entry : {json{{"url", 5}}, json{{"pattern", "https://*"}}, json("https://*"),
                     json{{"url", "https://[x"}}, json{{"url", "https://*"}, {"app", 3}}}) {
    allow_only.allow.push_back(entry);
  }
  EXPECT_FALSE(OpenerScope::from({&allow_only}).admits(Form::Url, "https://x/", std::nullopt));

  Scope broken_deny;
  broken_deny.allow.push_back({{"url", "https://*"}});
  broken_deny.deny.push_back({{"url", "https://[x"}});
  EXPECT_FALSE(OpenerScope::from({&broken_deny}).admits(Form::Url, "https://x/", std::nullopt));
}

TEST(OpenerScope, CommandScopesOfTheAdmittingEntriesComeBeforeTheGlobalOne) {
  auto tables = build_access_tables("play.quillmar.com");
  ASSERT_TRUE(tables.ok());
  Scope command;
  command.deny.push_back({{"url", "https://blocked.example/*"}});
  tables->command_scopes.emplace(7, command);
  Authority authority(std::move(*tables),
                      OriginTest(LocalOriginRule::CustomScheme, kCustomSchemes, std::nullopt));
  // The last field is the key of a command scope: 7 exists in the tables, 8 does not, and the
  // third entry has none.
  ResolvedCommand with_scope{ExecutionContext::local(), {}, {}, 7};
  ResolvedCommand unknown_scope{ExecutionContext::local(), {}, {}, 8};
  ResolvedCommand without{ExecutionContext::local(), {}, {}, std::nullopt};

  // Three entries yield two scopes. The entry without a key and the one with an unknown key add
  // nothing, and the global scope is put last.
  auto scopes = opener_scopes(authority, {&without, &unknown_scope, &with_scope});
  ASSERT_EQ(scopes.size(), 2u);
  // These compare addresses, not contents: the list points into the authority, which must
  // therefore outlive it.
  EXPECT_EQ(scopes[0], authority.command_scope(7));
  EXPECT_EQ(scopes[1], authority.global_scope("opener"));
  const auto scope = OpenerScope::from(scopes);
  EXPECT_FALSE(scope.admits(Form::Url, "https://blocked.example/x", std::nullopt));
  EXPECT_TRUE(scope.admits(Form::Url, "https://open.example/x", std::nullopt));
}

}  // namespace
}  // namespace quillmar
