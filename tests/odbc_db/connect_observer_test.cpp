// The pool's connect tells its observer of each login and stops when told to:
// what it opened is closed and let go, and connect answers 0.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "odbc_db/connection.h"
#include "tests/odbc_db/fake_ado.h"

namespace {

using fakeado::FakeAdo;

class CountingObserver final : public ConnectObserver {
 public:
  explicit CountingObserver(int stopAfter) : stopAfter_(stopAfter) {}
  bool loginOpened(int32_t done, int32_t total) override {
    seen.emplace_back(done, total);
    return done != stopAfter_;
  }
  std::vector<std::pair<int32_t, int32_t>> seen;

 private:
  int stopAfter_;
};

struct ObserverCase {
  const char* name;
  int stopAfter;  // the login after which the observer says stop; 0: never
  int32_t answer;
  int told;    // logins the observer hears of
  int pooled;  // connections in the pool afterwards
  int closed;  // Close calls
};

class ConnectObserved : public ::testing::TestWithParam<ObserverCase> {};

TEST_P(ConnectObserved, EveryLoginIsToldAndAStopClosesWhatWasOpened) {
  const ObserverCase& c = GetParam();
  FakeAdo ado;
  rg_ShuJuKu_ODBCShuJuKu db;
  CountingObserver observer(c.stopAfter);
  db.setConnectObserver(&observer);

  EXPECT_EQ(db.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), c.answer);

  ASSERT_EQ(static_cast<int>(observer.seen.size()), c.told);
  for (int i = 0; i < c.told; ++i) {
    EXPECT_EQ(observer.seen[static_cast<size_t>(i)], std::make_pair(i + 1, 100));
  }
  EXPECT_EQ(ado.count("Connection", "Open"), c.told);
  EXPECT_EQ(db.pooledCount(), c.pooled);
  EXPECT_EQ(ado.count("Connection", "Close"), c.closed);
  if (c.closed > 0) {
    // Let go: only the fake's own reference is left on each.
    for (const ComRef& connection : ado.connections()) {
      EXPECT_EQ(FakeAdo::references(connection), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectObserved,
                         ::testing::Values(ObserverCase{"NeverStops", 0, 1, 100, 100, 0},
                                           ObserverCase{"StopsAfterTheFirst", 1, 0, 1, 0, 1},
                                           ObserverCase{"StopsAfter37", 37, 0, 37, 0, 37},
                                           ObserverCase{"StopsAtTheLast", 100, 0, 100, 0, 100}),
                         [](const ::testing::TestParamInfo<ObserverCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(ConnectObserver, AFailedLoginEndsConnectWithoutAskingTheObserver) {
  FakeAdo ado;
  ado.openSucceeds = [](int id) { return id < 5; };
  rg_ShuJuKu_ODBCShuJuKu db;
  CountingObserver observer(0);
  db.setConnectObserver(&observer);
  EXPECT_EQ(db.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 0);
  EXPECT_EQ(observer.seen.size(), 5u);
  EXPECT_EQ(db.pooledCount(), 5);
}

}  // namespace
