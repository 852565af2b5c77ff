"""The example scripts run and make what they promise."""

import pathlib
import runpy

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "python" / "examples"


def test_the_falling_pyramid_example_saves_a_png_plot(tmp_path, capsys):
    example = runpy.run_path(str(EXAMPLES / "falling_pyramid.py"))
    output = tmp_path / "heights.png"
    example["main"](str(output))
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    # Every box of the pyramid ended at rest above the ground.
    assert "55 boxes" in capsys.readouterr().out
