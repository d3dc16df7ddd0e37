// Machine configuration texts in Chinese, English and Korean.
#include "app/config_texts.hpp"

#include "app/text_rows.hpp"

namespace quev::app {
namespace {

constexpr ui::TextRow kRows[] = {
    {"cfg.open", "机台配置…", "Machines…", "기계 설정…"},
    {"cfg.title", "机台配置", "Machine Configuration", "기계 설정"},
    {"cfg.machines", "机台", "Machines", "기계"},
    {"cfg.add", "添加", "Add", "추가"},
    {"cfg.remove", "删除", "Remove", "삭제"},
    {"cfg.duplicate", "复制", "Duplicate", "복제"},
    {"cfg.machine", "机台", "Machine", "기계"},
    {"cfg.name", "名称", "Name", "이름"},
    {"cfg.address", "地址", "Address", "주소"},
    {"cfg.paths", "数据路径", "Data paths", "데이터 경로"},
    {"cfg.fm1", "FM1 路径", "FM1 path", "FM1 경로"},
    {"cfg.fm2", "FM2 路径", "FM2 path", "FM2 경로"},
    {"cfg.bm", "BM 路径", "BM path", "BM 경로"},
    {"cfg.check", "检查", "Check", "확인"},
    {"cfg.ok", "确定", "OK", "확인"},
    {"cfg.cancel", "取消", "Cancel", "취소"},
    {"cfg.apply", "应用", "Apply", "적용"},
    {"cfg.file", "配置文件：", "Config file: ", "설정 파일: "},
    {"cfg.hintAddress", "IP 或主机名", "IP or host name", "IP 또는 호스트 이름"},
    {"cfg.hintPath", "目录或网络路径（\\\\主机），内含 PxRepository",
     "directory or network path (\\\\host) containing PxRepository",
     "PxRepository 가 있는 디렉터리 또는 네트워크 경로(\\\\호스트)"},
    {"cfg.newName", "机台 {n}", "Machine {n}", "기계 {n}"},
    {"cfg.status.ok", "正常 — {n} 个型号", "OK — {n} models", "정상 — 모델 {n}개"},
    {"cfg.status.notSet", "未设置", "Not set", "설정되지 않음"},
    {"cfg.status.notFound", "路径不存在", "Path not found", "경로를 찾을 수 없음"},
    {"cfg.status.noRepo", "缺少 PxRepository", "PxRepository missing", "PxRepository 없음"},
    {"cfg.applied", "机台配置已保存", "Machine configuration saved", "기계 설정이 저장되었습니다"},
};

}  // namespace

void MergeConfigTexts() { MergeRows(kRows); }

}  // namespace quev::app
