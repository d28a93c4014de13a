#include <gtest/gtest.h>

#include <fstream>

#include "support/api_client.hpp"
#include "support/service_process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

void write(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << content;
}

// A service without test controls that serves a built interface.
TEST(HttpServer, ServesTheInterfaceAndKeepsTestControlsOff) {
  testing::TempDir data;
  testing::TempDir site;
  write(site.path() / "dist" / "index.html", "<!doctype html><title>app</title>");
  write(site.path() / "dist" / "assets" / "app-1.js", "console.log(1)");
  write(site.path() / "dist" / "assets" / "style.css", "body{}");
  write(site.path() / "secret.txt", "outside the root");
  testing::ServiceProcess process(
      {"--data", data.path().string(), "--web-root", (site.path() / "dist").string()});
  testing::ApiClient client(process.port());

  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"/", "<!doctype html><title>app</title>", "text/html; charset=utf-8"},
      {"/assets/app-1.js", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/assets/style.css", "body{}", "text/css; charset=utf-8"},
      {"/webmail/inbox?msg=1", "<!doctype html><title>app</title>", "text/html; charset=utf-8"},
      {"/../secret.txt", "<!doctype html><title>app</title>", "text/html; charset=utf-8"},
      {"/assets/%2e%2e/%2e%2e/secret.txt", "<!doctype html><title>app</title>",
       "text/html; charset=utf-8"},
  };
  for (const auto& testCase : cases) {
    auto answer = client.send("GET", testCase.path);
    EXPECT_EQ(answer.status, 200) << testCase.path;
    EXPECT_EQ(answer.raw, testCase.body) << testCase.path;
    EXPECT_EQ(std::string(httplib::detail::get_header_value(answer.headers, "Content-Type", 0, "")),
              std::string(testCase.type))
        << testCase.path;
  }
  // API paths never fall back to the page, and test controls do not exist.
  EXPECT_EQ(client.send("GET", "/api/mail/nothing").status, 404);
  EXPECT_EQ(client.send("POST", "/__test/deliver", R"({"to":"a@b.c","raw":"x"})").status, 404);
  EXPECT_EQ(client.send("POST", "/__test/clock", R"({"advanceSeconds":1})").status, 404);
}

// Two services on one port would answer in turn; the second must refuse to start.
TEST(HttpServer, RefusesToStartOnAPortAnotherServiceListensOn) {
  testing::TempDir first;
  testing::TempDir second;
  testing::ServiceProcess running({"--data", first.path().string()});
  const std::string taken = "127.0.0.1:" + std::to_string(running.port());
  EXPECT_THROW(testing::ServiceProcess({"--data", second.path().string(), "--listen", taken}),
               std::runtime_error);
  // The first one still answers.
  testing::ApiClient client(running.port());
  EXPECT_EQ(client.send("GET", "/api/mail/nothing").status, 404);
}

// Interface pages carry a content-security policy that lets only the service's own scripts and
// the page's own inline script (by its hash) run; other files carry none.
TEST(HttpServer, InterfacePagesCarryAContentSecurityPolicy) {
  testing::TempDir data;
  testing::TempDir site;
  // SHA-256 of "var a = 1" in Base64.
  write(site.path() / "index.html",
        "<!doctype html><script>var a = 1</script><script type=\"module\" src=\"/app.js\"></script>");
  write(site.path() / "app.js", "console.log(1)");
  testing::ServiceProcess process(
      {"--data", data.path().string(), "--web-root", site.path().string()});
  testing::ApiClient client(process.port());

  auto header = [&](const char* path) {
    const auto answer = client.send("GET", path);
    return std::string(
        httplib::detail::get_header_value(answer.headers, "Content-Security-Policy", 0, ""));
  };
  for (const char* path : {"/", "/webmail/login"}) {
    const auto policy = header(path);
    EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self' 'sha256-h1HrJPkDwnmmTjhElzuRBLDNtr5UPz5PinuqE+ovmj8=';"),
              std::string::npos)
        << policy;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << policy;
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("frame-src 'self' blob:"), std::string::npos) << policy;
  }
  EXPECT_EQ(header("/app.js"), "");
}

TEST(HttpServer, RefusesToSeedDemoMailboxesWithoutAPassword) {
  testing::TempDir data;
  EXPECT_THROW(testing::ServiceProcess({"--data", data.path().string(), "--seed-demo"}),
               std::runtime_error);
}

}  // namespace
}  // namespace quorvel::service
