// Machine configuration texts in Chinese, English and Korean.
#include "app/config_texts.hpp"

#include "app/text.hpp"

namespace quev::app {
namespace {

const TextTable kZh = {
    {"cfg.open", "机台配置…"},
    {"cfg.title", "机台配置"},
    {"cfg.machines", "机台"},
    {"cfg.add", "添加"},
    {"cfg.remove", "删除"},
    {"cfg.duplicate", "复制"},
    {"cfg.machine", "机台"},
    {"cfg.name", "名称"},
    {"cfg.address", "地址"},
    {"cfg.paths", "数据路径"},
    {"cfg.fm1", "FM1 路径"},
    {"cfg.fm2", "FM2 路径"},
    {"cfg.bm", "BM 路径"},
    {"cfg.check", "检查"},
    {"cfg.ok", "确定"},
    {"cfg.cancel", "取消"},
    {"cfg.apply", "应用"},
    {"cfg.file", "配置文件："},
    {"cfg.hintAddress", "IP 或主机名"},
    {"cfg.hintPath", "目录或网络路径（\\\\主机），内含 PxRepository"},
    {"cfg.newName", "机台 {n}"},
    {"cfg.status.ok", "正常 — {n} 个型号"},
    {"cfg.status.notSet", "未设置"},
    {"cfg.status.notFound", "路径不存在"},
    {"cfg.status.noRepo", "缺少 PxRepository"},
    {"cfg.applied", "机台配置已保存"},
};
const TextTable kEn = {
    {"cfg.open", "Machines…"},
    {"cfg.title", "Machine Configuration"},
    {"cfg.machines", "Machines"},
    {"cfg.add", "Add"},
    {"cfg.remove", "Remove"},
    {"cfg.duplicate", "Duplicate"},
    {"cfg.machine", "Machine"},
    {"cfg.name", "Name"},
    {"cfg.address", "Address"},
    {"cfg.paths", "Data paths"},
    {"cfg.fm1", "FM1 path"},
    {"cfg.fm2", "FM2 path"},
    {"cfg.bm", "BM path"},
    {"cfg.check", "Check"},
    {"cfg.ok", "OK"},
    {"cfg.cancel", "Cancel"},
    {"cfg.apply", "Apply"},
    {"cfg.file", "Config file: "},
    {"cfg.hintAddress", "IP or host name"},
    {"cfg.hintPath", "directory or network path (\\\\host) containing PxRepository"},
    {"cfg.newName", "Machine {n}"},
    {"cfg.status.ok", "OK — {n} models"},
    {"cfg.status.notSet", "Not set"},
    {"cfg.status.notFound", "Path not found"},
    {"cfg.status.noRepo", "PxRepository missing"},
    {"cfg.applied", "Machine configuration saved"},
};
const TextTable kKo = {
    {"cfg.open", "기계 설정…"},
    {"cfg.title", "기계 설정"},
    {"cfg.machines", "기계"},
    {"cfg.add", "추가"},
    {"cfg.remove", "삭제"},
    {"cfg.duplicate", "복제"},
    {"cfg.machine", "기계"},
    {"cfg.name", "이름"},
    {"cfg.address", "주소"},
    {"cfg.paths", "데이터 경로"},
    {"cfg.fm1", "FM1 경로"},
    {"cfg.fm2", "FM2 경로"},
    {"cfg.bm", "BM 경로"},
    {"cfg.check", "확인"},
    {"cfg.ok", "확인"},
    {"cfg.cancel", "취소"},
    {"cfg.apply", "적용"},
    {"cfg.file", "설정 파일: "},
    {"cfg.hintAddress", "IP 또는 호스트 이름"},
    {"cfg.hintPath", "PxRepository 가 있는 디렉터리 또는 네트워크 경로(\\\\호스트)"},
    {"cfg.newName", "기계 {n}"},
    {"cfg.status.ok", "정상 — 모델 {n}개"},
    {"cfg.status.notSet", "설정되지 않음"},
    {"cfg.status.notFound", "경로를 찾을 수 없음"},
    {"cfg.status.noRepo", "PxRepository 없음"},
    {"cfg.applied", "기계 설정이 저장되었습니다"},
};

}  // namespace

void MergeConfigTexts() { Messages(kZh, kEn, kKo); }

}  // namespace quev::app
