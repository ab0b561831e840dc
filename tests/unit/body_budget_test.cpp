// The budget request bodies in flight share, and the collector that charges a body to it piece
// by piece: what fits is kept and counted, what would go over is refused and keeps nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/body_budget.h"
#include "platform/http.h"

namespace quillmar::platform {
namespace {

TEST(BodyBudget, ChargesFitUnderTheTotalAndAreGivenBackWhenTheyGo) {
  auto budget = std::make_shared<BodyBudget>(10);
  {
    BodyCharge a(budget);
    EXPECT_TRUE(a.add(6));
    BodyCharge b(budget);
    EXPECT_FALSE(b.add(5));  // 11 would go over: nothing taken
    EXPECT_EQ(budget->in_use(), 6u);
    EXPECT_TRUE(b.add(4));  // exactly the total
    EXPECT_FALSE(b.add(1));
    EXPECT_EQ(budget->in_use(), 10u);
    BodyCharge moved = std::move(a);
    EXPECT_EQ(budget->in_use(), 10u);  // a move carries the charge, it does not give it back
    moved.release();
    EXPECT_EQ(budget->in_use(), 4u);
    EXPECT_FALSE(BodyCharge(budget).add(size_t(-1)));  // no overflow past the total
  }
  EXPECT_EQ(budget->in_use(), 0u);
  BodyCharge unbudgeted;
  EXPECT_TRUE(unbudgeted.add(size_t{1} << 40));
}

TEST(BodyBudget, ACollectedBodyIsChargedAsReadAndARefusedOneKeepsNothing) {
  struct Case {
    const char* what;
    size_t limit;  // the one body's cap
    size_t held;   // what other bodies hold of the 10-byte budget
    std::vector<std::string> pieces;
    bool fail;  // the read fails after the pieces
    BodyState state;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"fits", 8, 2, {"abcd", "efgh"}, false, BodyState::Complete, "abcdefgh"},
      {"nothing", 8, 10, {}, false, BodyState::Complete, ""},
      {"over the budget", 8, 3, {"abcd", "efgh"}, false, BodyState::OverBudget, ""},
      {"over its own cap first", 4, 5, {"abcd", "e"}, false, BodyState::TooLarge, ""},
      {"over the budget, then a read error", 8, 7, {"abcd"}, true, BodyState::OverBudget, ""},
      {"failed part-way", 8, 0, {"abcd"}, true, BodyState::Failed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto budget = std::make_shared<BodyBudget>(10);
    BodyCharge other(budget);
    ASSERT_TRUE(other.add(c.held));
    SchemeRequest request;
    {
      BodyCollector body(c.limit, BodyCharge(budget));
      for (const auto& piece : c.pieces) {
        if (!body.append(piece)) break;
      }
      if (c.fail) body.fail("Connection reset by peer");
      body.finish(request);
    }
    EXPECT_EQ(request.body_state, c.state);
    EXPECT_EQ(request.body.view(), c.body);
    // A kept body stays charged while the request holds it; a refused one holds nothing.
    EXPECT_EQ(budget->in_use(), c.held + c.body.size());
    request = {};
    EXPECT_EQ(budget->in_use(), c.held);
  }
}

}  // namespace
}  // namespace quillmar::platform
