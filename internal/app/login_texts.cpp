// Login texts in Chinese, English and Korean.
#include "app/login_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app {
namespace {

constexpr ui::TextRow kRows[] = {
    {"login.cancel", "取消", "Cancel", "취소"},
    {"login.exit", "退出", "Exit", "종료"},
    {"login.failed", "用户名或密码不正确。", "Wrong user name or password.",
     "사용자 이름 또는 비밀번호가 올바르지 않습니다."},
    {"login.hint", "操作员无需密码；工程师请使用管理员账号。",
     "Operators need no password; engineers use the administrator account.",
     "오퍼레이터는 비밀번호가 필요 없습니다. 엔지니어는 관리자 계정을 사용하세요."},
    {"login.locked", "请先登录。", "Please log in first.", "먼저 로그인하세요."},
    {"login.logout", "注销", "Log out", "로그아웃"},
    {"login.ok", "登录", "Login", "로그인"},
    {"login.open", "登录…", "Log in…", "로그인…"},
    {"login.password", "密码", "Password", "비밀번호"},
    {"login.title", "登录", "Login", "로그인"},
    {"login.user", "用户名", "User", "사용자"},
    {"login.user.admin", "管理员", "Administrator", "관리자"},
    {"login.user.operator", "操作员", "Operator", "오퍼레이터"},
    {"menu.login", "管理员登录…", "Admin login…", "관리자 로그인…"},
    {"menu.logout", "注销", "Log out", "로그아웃"},
};

}  // namespace

void MergeLoginTexts() { MergeRows(kRows); }

}  // namespace quev::app
