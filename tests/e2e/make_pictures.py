#!/usr/bin/env python3
"""Retakes the README's picture and the tutorial pictures from the real program under Wine:

    cd tests/e2e && python3 make_pictures.py            # writes docs/ and tutorials/images/

The captured programs are copies of the test helpers placed under C:\\Program Files, so
no path of this machine shows. Needs the win64 build (program and tools)."""

from __future__ import annotations

import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import ID_POPUP_LIST, ID_RESIDUAL_LIST, Bed, sql, wait_until  # noqa: E402
from harness.bed import REPO  # noqa: E402

EDITOR_CAPTION = " 弹窗信息 1.0.4"
ID_CAPTURE_ICON = 2113
ID_PATH_FIELD = 2005
WM_CLOSE = 0x0010
NEWS = r"C:\Program Files\News\news.exe"


def save(shot: Path, *targets: Path):
    # A palette of 256 colours keeps the pictures small; the interface has far fewer.
    for target in targets:
        target.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", str(shot), "-strip", "-colors", "256", "PNG8:" + str(target)], check=True)
        print(f"saved {target} ({target.stat().st_size} bytes)")


def main() -> int:
    bed = Bed("zh_CN.UTF-8")
    bed.open()
    try:
        bed.stop_programs()
        bed.reset_files()
        program_files = bed.prefix.path / "drive_c" / "Program Files"
        for folder, name, tool in (("News", "news.exe", "vpopup.exe"), ("Player", "player.exe", "vwait.exe"),
                                   ("Player", "updater.exe", "vwait.exe")):
            (program_files / folder).mkdir(parents=True, exist_ok=True)
            shutil.copyfile(bed.tools / tool, program_files / folder / name)

        first = bed.start_program()
        window = bed.wait_main_window(timeout=60, program=first)
        bed.sync(window["hwnd"])
        first.kill()
        wait_until(lambda: not bed.main_windows(), 20, what="the first start to end")
        sql(bed.database_path(), f"""
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('每日热点新闻', 'NewsPopupWnd', '420 x 280', '关闭', '{NEWS}');
            INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源)
              VALUES ('', 'AdFloatWindow', '300 x 200', '隐藏', 'C:\\Program Files\\Tools\\tool.exe');
            INSERT INTO 进程列表 (主程序名, 进程名称, 规则文本, 文件路径)
              VALUES ('视频播放器', 'player.exe', '更新助手：updater.exe*弹窗推送：pushd.exe',
                      'C:\\Program Files\\Player\\player.exe');
        """)
        # The main program runs, so its child is listed with its path and left alone.
        bed.start(program_files / "Player" / "player.exe")
        bed.start(program_files / "Player" / "updater.exe")

        bed.start_program()
        window = bed.wait_main_window(timeout=60)
        hwnd = window["hwnd"]
        bed.sync(hwnd)
        wait_until(lambda: any("Program Files" in cell for r in bed.list_view(hwnd, ID_RESIDUAL_LIST)["rows"] for cell in r),
                   20, what="the running child in the residual list")
        work = REPO / "build" / "pictures"
        work.mkdir(parents=True, exist_ok=True)
        bed.xdotool("mousemove", 1270, 790)

        def tab(index: int, name: str, *targets: Path):
            left, top, right, bottom = bed.tabs(hwnd)["tabs"][index]["rect"]
            bed.click((left + right) // 2, (top + bottom) // 2)
            wait_until(lambda: bed.tabs(hwnd)["current"] == index, 10, what=f"tab {index}")
            bed.xdotool("mousemove", 1270, 790)
            bed.sync(hwnd)
            time.sleep(0.5)  # the list repaints after the tab change; nothing to poll for
            save(bed.screenshot(work / f"{name}.png", bed.info(hwnd)["rect"]), *targets)

        tab(1, "process-rules", REPO / "tutorials" / "images" / "process-rules.png")
        tab(2, "residual-list", REPO / "tutorials" / "images" / "residual-list.png")
        tab(0, "main-window", REPO / "docs" / "main-window.png", REPO / "tutorials" / "images" / "main-window.png")

        # The editor after a capture, at rest: the fields filled and the capture icon back.
        # A window no rule matches yet, opened by the program under Program Files.
        bed.start(program_files / "News" / "news.exe", "--class", "PromoWindow", "--title", "限时优惠",
                  "--size", "400x300", "--pos", "760,460")
        target = bed.wait_window(cls="PromoWindow", timeout=20, visible=True)
        left, top, right, bottom = bed.control(hwnd, ID_POPUP_LIST)["rect"]
        bed.choose_from_menu(left + 120, top + 120, 0)  # 添加规则
        editor = bed.wait_window(title=EDITOR_CAPTION, timeout=15, visible=True)["hwnd"]
        bed.sync(editor)
        icon = bed.control(editor, ID_CAPTURE_ICON)["rect"]
        start = ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
        t = bed.info(target["hwnd"])["rect"]
        bed.drag(start, ((t[0] + t[2]) // 2, (t[1] + t[3]) // 2), steps=8, pause=0.06, hold=0.4)
        wait_until(lambda: bed.text(editor, ID_PATH_FIELD).startswith("C:\\Program Files"), 10,
                   what="the captured program's path")
        bed.xdotool("mousemove", 1270, 790)
        wait_until(lambda: bed.info(bed.control(editor, ID_CAPTURE_ICON)["hwnd"])["visible"], 10,
                   what="the capture icon back")
        time.sleep(0.5)  # the icon's repaint after the release
        save(bed.screenshot(work / "popup-editor.png", bed.info(editor)["rect"]),
             REPO / "tutorials" / "images" / "popup-editor.png")
        bed.post(editor, WM_CLOSE)
        box = bed.wait_message_box(timeout=15)
        bed.answer(box, "IDNO")
        return 0
    finally:
        bed.stop_programs()
        bed.close()


if __name__ == "__main__":
    sys.exit(main())
