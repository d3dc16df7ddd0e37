// Login texts in Chinese, English and Korean.
#include "app/login_texts.hpp"

#include "app/text.hpp"

namespace quev::app {
namespace {

const TextTable kZh = {
    {"login.cancel", "取消"},
    {"login.exit", "退出"},
    {"login.failed", "用户名或密码不正确。"},
    {"login.hint", "操作员无需密码；工程师请使用管理员账号。"},
    {"login.locked", "请先登录。"},
    {"login.logout", "注销"},
    {"login.ok", "登录"},
    {"login.open", "登录…"},
    {"login.password", "密码"},
    {"login.title", "登录"},
    {"login.user", "用户名"},
    {"login.user.admin", "管理员"},
    {"login.user.operator", "操作员"},
    {"menu.login", "管理员登录…"},
    {"menu.logout", "注销"},
};
const TextTable kEn = {
    {"login.cancel", "Cancel"},
    {"login.exit", "Exit"},
    {"login.failed", "Wrong user name or password."},
    {"login.hint", "Operators need no password; engineers use the administrator account."},
    {"login.locked", "Please log in first."},
    {"login.logout", "Log out"},
    {"login.ok", "Login"},
    {"login.open", "Log in…"},
    {"login.password", "Password"},
    {"login.title", "Login"},
    {"login.user", "User"},
    {"login.user.admin", "Administrator"},
    {"login.user.operator", "Operator"},
    {"menu.login", "Admin login…"},
    {"menu.logout", "Log out"},
};
const TextTable kKo = {
    {"login.cancel", "취소"},
    {"login.exit", "종료"},
    {"login.failed", "사용자 이름 또는 비밀번호가 올바르지 않습니다."},
    {"login.hint", "오퍼레이터는 비밀번호가 필요 없습니다. 엔지니어는 관리자 계정을 사용하세요."},
    {"login.locked", "먼저 로그인하세요."},
    {"login.logout", "로그아웃"},
    {"login.ok", "로그인"},
    {"login.open", "로그인…"},
    {"login.password", "비밀번호"},
    {"login.title", "로그인"},
    {"login.user", "사용자"},
    {"login.user.admin", "관리자"},
    {"login.user.operator", "오퍼레이터"},
    {"menu.login", "관리자 로그인…"},
    {"menu.logout", "로그아웃"},
};

}  // namespace

void MergeLoginTexts() { Messages(kZh, kEn, kKo); }

}  // namespace quev::app
